#include "ocr/recognize.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "geometry/scale.h"
#include "ocr/latin.h"
#include "ocr/ocr_bitmap.h"
#include "text/text.h"

namespace tessivo {
namespace {

using Language = OcrPlatform::Language;
using Engine = OcrPlatform::Engine;

Error no_recognizer() {
  return Error::message(
      std::string(translate("Windows has no text recognition for the languages chosen in it.")));
}

// A platform call that succeeded but handed back nothing.
Error nothing_returned() { return Error::platform(0, ""); }

// The first preferred language that is not English and that the recogniser supports; tags
// whose language cannot be made or whose support cannot be asked are passed over.
std::unique_ptr<Language> main_language(OcrPlatform& platform) {
  auto tags = platform.preferred_languages();
  if (!tags) return nullptr;
  for (const std::string& tag : *tags) {
    if (tag.starts_with("en")) continue;
    auto language = platform.make_language(tag);
    if (!language || !*language) continue;
    const auto supported = platform.is_language_supported(**language);
    if (supported && *supported) return std::move(*language);
  }
  return nullptr;
}

// The recogniser of the first available language whose tag begins with "en"; none when the
// list cannot be read, holds no such language or its recogniser cannot be made.
std::unique_ptr<Engine> english_engine(OcrPlatform& platform) {
  auto languages = platform.available_languages();
  if (!languages) return nullptr;
  for (const auto& language : *languages) {
    if (!language) continue;
    const auto tag = language->tag();
    if (!tag || !tag->starts_with("en")) continue;
    auto engine = platform.engine_for_language(*language);
    return engine ? std::move(*engine) : nullptr;
  }
  return nullptr;
}

struct Engines {
  std::unique_ptr<Engine> main;
  std::unique_ptr<Engine> english;  // for a main language of another script than Latin
};

Result<Engines> choose_engines(OcrPlatform& platform) {
  if (const auto language = main_language(platform)) {
    auto engine = platform.engine_for_language(*language);
    if (!engine) return std::unexpected(engine.error());
    // Made without an error but absent: there is no Windows error to show.
    if (!*engine) return std::unexpected(no_recognizer());
    const auto script = language->script();
    const bool latin = script && *script == "Latn";
    return Engines{std::move(*engine), latin ? nullptr : english_engine(platform)};
  }
  auto engine = platform.engine_for_user_profile();
  if (!engine || !*engine) return std::unexpected(no_recognizer());
  return Engines{std::move(*engine), nullptr};
}

void include(float& bound, float value, bool smaller) {
  // A comparison with NaN is false: a NaN never replaces a number.
  if (smaller ? value < bound : value > bound) bound = value;
}

int32_t floor_i32(float v) { return saturate_to_i32(std::floor(v)); }
int32_t ceil_i32(float v) { return saturate_to_i32(std::ceil(v)); }

// The centre height of `p` lies inside `q` and their extents overlap.
bool on_the_same_row(const OcrLine& q, const OcrLine& p) {
  const double centre = (double(p.top) + double(p.bottom)) / 2;
  return q.top <= centre && centre <= q.bottom && q.right > p.left && p.right > q.left;
}

OcrLine merged(const std::vector<const OcrLine*>& parts) {
  OcrLine out;
  for (const OcrLine* p : parts) {
    if (p != parts.front()) out.text += ' ';
    out.text += p->text;
    out.words.insert(out.words.end(), p->words.begin(), p->words.end());
    include(out.left, p->left, true);
    include(out.top, p->top, true);
    include(out.right, p->right, false);
    include(out.bottom, p->bottom, false);
  }
  return out;
}

}  // namespace

std::vector<OcrLine> scaled_lines(const std::vector<OcrPassLine>& pass, float factor) {
  std::vector<OcrLine> lines;
  lines.reserve(pass.size());
  for (const OcrPassLine& source : pass) {
    OcrLine line;
    line.text = source.text;
    line.words.reserve(source.words.size());
    for (const OcrPassWord& w : source.words) {
      const float left = w.x * factor;
      const float top = w.y * factor;
      const float right = (w.x + w.width) * factor;
      const float bottom = (w.y + w.height) * factor;
      line.words.push_back(
          {w.text, IntRect{floor_i32(left), floor_i32(top), ceil_i32(right), ceil_i32(bottom)}});
      include(line.left, left, true);
      include(line.top, top, true);
      include(line.right, right, false);
      include(line.bottom, bottom, false);
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

Result<std::vector<OcrLine>> ocr_lines_with_rects(OcrPlatform& platform, Engine& engine,
                                                  const OcrPlatform::Bitmap& bitmap, float factor) {
  auto pass = platform.recognize(engine, bitmap);
  if (!pass) return std::unexpected(pass.error());
  if (!*pass) return std::unexpected(nothing_returned());
  return scaled_lines(**pass, factor);
}

std::string ocr_error_text(const Error& error) {
  return std::string(translate("The text couldn't be read:")) + " " + error.text();
}

Result<OcrReadings> recognize_text(const Image& picture, OcrPlatform& platform) {
  auto engines = choose_engines(platform);
  if (!engines) return std::unexpected(engines.error());

  const uint32_t limit = platform.max_image_dimension().value_or(kDefaultOcrMaxDimension);
  const OcrScale scale = ocr_scale(picture.width, picture.height, limit);
  Image resized;
  if (scale.kind == OcrScale::Kind::Shrink) resized = shrink_picture(picture, scale.shrink);
  if (scale.kind == OcrScale::Kind::Double) resized = double_picture(picture);
  auto bitmap = platform.make_bitmap(scale.kind == OcrScale::Kind::Same ? picture : resized);
  if (!bitmap) return std::unexpected(Error::message(ocr_error_text(bitmap.error())));
  if (!*bitmap) return std::unexpected(Error::message(ocr_error_text(nothing_returned())));

  OcrReadings readings;
  auto main = ocr_lines_with_rects(platform, *engines->main, **bitmap, scale.factor);
  if (!main) return std::unexpected(Error::message(ocr_error_text(main.error())));
  readings.main = std::move(*main);
  if (engines->english) {
    auto latin = ocr_lines_with_rects(platform, *engines->english, **bitmap, scale.factor);
    if (!latin) return std::unexpected(Error::message(ocr_error_text(latin.error())));
    readings.latin = std::move(*latin);
  }
  return readings;
}

std::vector<OcrLine> prefer_latin_lines(const OcrReadings& readings) {
  if (!readings.latin) return readings.main;
  std::vector<OcrLine> lines;
  lines.reserve(readings.main.size());
  for (const OcrLine& q : readings.main) {
    std::vector<const OcrLine*> row;
    if (is_mostly_latin(q.text)) {
      for (const OcrLine& p : *readings.latin) {
        if (on_the_same_row(q, p)) row.push_back(&p);
      }
    }
    lines.push_back(row.empty() ? q : merged(row));
  }
  return lines;
}

std::string join_line_texts(const std::vector<OcrLine>& lines) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += '\n';
    text += lines[i].text;
  }
  return text;
}

Result<std::string> ocr_to_text(const Image& picture, OcrPlatform& platform) {
  const auto readings = recognize_text(picture, platform);
  if (!readings) return std::unexpected(readings.error());
  return join_line_texts(prefer_latin_lines(*readings));
}

}  // namespace tessivo
