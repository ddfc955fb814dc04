#pragma once
// Text recognition over the platform's recogniser: the choice of the recognition language from
// the user's languages, the picture scaled to what the recogniser handles best, one reading
// (and an English one for a language of another script than Latin), and the words' boxes back
// in the picture's pixels. The platform stands behind OcrPlatform: Windows' recogniser in the
// program, a scripted one in tests.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "image/image.h"
#include "ocr/ocr_types.h"

namespace tessivo {

// A word as a recognition pass gives it: its box in the bitmap's pixels.
struct OcrPassWord {
  std::string text;  // UTF-8
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;
};

struct OcrPassLine {
  std::string text;  // UTF-8
  std::vector<OcrPassWord> words;
};

// The calls recognition makes of the platform, each blocking, each on the calling thread. The
// objects a platform hands out are only ever given back to that same platform.
class OcrPlatform {
 public:
  class Language {
   public:
    virtual ~Language() = default;
    virtual Result<std::string> tag() const = 0;     // such as "ja-JP"
    virtual Result<std::string> script() const = 0;  // such as "Jpan"
  };
  class Engine {
   public:
    virtual ~Engine() = default;
  };
  class Bitmap {
   public:
    virtual ~Bitmap() = default;
  };

  virtual ~OcrPlatform() = default;

  // The user's preferred language tags, in order.
  virtual Result<std::vector<std::string>> preferred_languages() = 0;
  virtual Result<std::unique_ptr<Language>> make_language(std::string_view tag) = 0;
  virtual Result<bool> is_language_supported(const Language& language) = 0;
  // A null engine without an error: the platform answered with none.
  virtual Result<std::unique_ptr<Engine>> engine_for_language(const Language& language) = 0;
  virtual Result<std::unique_ptr<Engine>> engine_for_user_profile() = 0;
  // The languages the platform has recognisers for.
  virtual Result<std::vector<std::unique_ptr<Language>>> available_languages() = 0;
  virtual Result<uint32_t> max_image_dimension() = 0;
  // The BGRA pixels as the recogniser's bitmap (8 bits a channel, the alpha ignored).
  virtual Result<std::unique_ptr<Bitmap>> make_bitmap(const Image& pixels) = 0;
  // One recognition pass; nothing when it completed without a result.
  virtual Result<std::optional<std::vector<OcrPassLine>>> recognize(Engine& engine,
                                                                    const Bitmap& bitmap) = 0;
};

// The main reading and, for a language not written in Latin script, the English one; or the
// error's display text (already translated). Never on the UI thread: it blocks.
Result<OcrReadings> recognize_text(const Image& picture, OcrPlatform& platform);

// One pass, its boxes multiplied by `factor` into the picture's pixels; a failed pass or one
// without a result is an error.
Result<std::vector<OcrLine>> ocr_lines_with_rects(OcrPlatform& platform,
                                                  OcrPlatform::Engine& engine,
                                                  const OcrPlatform::Bitmap& bitmap, float factor);

// A pass's lines with their boxes multiplied by `factor`: each word's rectangle rounded outward
// (saturated into i32, NaN as 0) and each line's bounds the union of its words' scaled boxes,
// where a NaN never replaces a number.
std::vector<OcrLine> scaled_lines(const std::vector<OcrPassLine>& pass, float factor);

// "The text couldn't be read:", a blank and the error's text.
std::string ocr_error_text(const Error& error);

// The main reading with each mostly Latin line replaced by the English lines on its row
// (their centre height inside it, their extents overlapping), when there are any.
std::vector<OcrLine> prefer_latin_lines(const OcrReadings& readings);

// The texts of the lines, one line feed between each two.
std::string join_line_texts(const std::vector<OcrLine>& lines);

// Copy-text: the recognised text with the Latin preference, or the error's text.
Result<std::string> ocr_to_text(const Image& picture, OcrPlatform& platform);

}  // namespace tessivo
