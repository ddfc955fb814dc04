// Recognition over a scripted recogniser: the choice of languages and engines, the scaling
// of the picture and of the boxes back, the failures and their texts, and copy-text's
// preference for the English reading of mostly Latin lines.
#include "ocr/recognize.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "ocr/ocr_bitmap.h"
#include "scripted_platform.h"

namespace tessivo {
namespace {

using test::ScriptedPlatform;

constexpr char kNoRecognizer[] = "Windows has no text recognition for the languages chosen in it.";

OcrPassLine pass_line(std::string text, std::vector<OcrPassWord> words) {
  return {std::move(text), std::move(words)};
}

Image picture(uint32_t w, uint32_t h) { return Image::blank(w, h); }

// A platform where `tag` is preferred after English and supported, with that script.
ScriptedPlatform with_language(const std::string& tag, std::string script) {
  ScriptedPlatform p;
  p.preferred = std::vector<std::string>{"en-GB", tag};
  p.languages[tag] = {std::move(script)};
  p.available = std::vector<std::string>{tag, "en-US"};
  return p;
}

TEST(RecognizeText, LanguageAndEngines) {
  struct Case {
    const char* name;
    ScriptedPlatform platform;
    std::vector<std::string> passes;  // engines used, in order
    bool latin;
  };
  std::vector<Case> cases;
  {
    ScriptedPlatform p;
    p.preferred = std::vector<std::string>{"en-US", "de-DE"};
    p.languages["de-DE"] = {"Latn"};
    cases.push_back({"German after English: no English reading", p, {"de-DE"}, false});
  }
  cases.push_back(
      {"Japanese: an English reading too", with_language("ja", "Jpan"), {"ja", "en-US"}, true});
  {
    ScriptedPlatform p = with_language("ja", "Jpan");
    p.languages["ja"].script.reset();
    cases.push_back({"a script that cannot be read asks for English", p, {"ja", "en-US"}, true});
  }
  {
    ScriptedPlatform p;
    p.preferred = std::vector<std::string>{"en-US", "en-GB"};
    p.languages["en-GB"] = {"Latn"};
    cases.push_back({"only English: the user-profile engine", p, {"profile"}, false});
  }
  {
    ScriptedPlatform p;
    p.preferred = std::vector<std::string>{"xx-YY", "it-IT", "fr-FR"};
    p.languages["it-IT"] = {"Latn", true, true};
    p.languages["fr-FR"] = {"Latn"};
    cases.push_back({"unmakeable and unaskable tags are passed over", p, {"fr-FR"}, false});
  }
  {
    ScriptedPlatform p;
    p.preferred = std::vector<std::string>{"pl-PL"};
    p.languages["pl-PL"] = {"Latn", false};
    cases.push_back({"an unsupported language: the user profile", p, {"profile"}, false});
  }
  {
    ScriptedPlatform p;
    p.preferred.reset();
    p.languages["de-DE"] = {"Latn"};
    cases.push_back({"an unreadable tag list: the user profile", p, {"profile"}, false});
  }
  {
    ScriptedPlatform p;
    p.preferred = std::vector<std::string>{"EN-us"};  // not "en" byte for byte
    p.languages["EN-us"] = {"Latn"};
    cases.push_back({"the English test is exact and lower-case", p, {"EN-us"}, false});
  }
  {
    ScriptedPlatform p = with_language("ru", "Cyrl");
    p.available = std::vector<std::string>{"ru", "de-DE", "en-GB", "en-US"};
    cases.push_back({"the first available English", p, {"ru", "en-GB"}, true});
  }
  {
    ScriptedPlatform p = with_language("ru", "Cyrl");
    p.available = std::vector<std::string>{"ru", "en-GB", "en-US"};
    p.unreadable_tags = {"en-GB"};
    cases.push_back({"an unreadable available tag is passed over", p, {"ru", "en-US"}, true});
  }
  {
    ScriptedPlatform p = with_language("ru", "Cyrl");
    p.available.reset();
    cases.push_back({"no available list: no English", p, {"ru"}, false});
  }
  {
    ScriptedPlatform p = with_language("ru", "Cyrl");
    p.available = std::vector<std::string>{"ru"};
    cases.push_back({"no English available", p, {"ru"}, false});
  }
  {
    ScriptedPlatform p = with_language("ru", "Cyrl");
    p.engines["en-US"].error = Error::platform(int32_t(0x80004005), "Unspecified error");
    cases.push_back({"the English engine fails: no English", p, {"ru"}, false});
  }
  {
    ScriptedPlatform p = with_language("ru", "Cyrl");
    p.engines["en-US"].null = true;
    cases.push_back({"a null English engine: no English", p, {"ru"}, false});
  }
  for (Case& c : cases) {
    const auto readings = recognize_text(picture(1000, 400), c.platform);
    ASSERT_TRUE(readings) << c.name << ": " << readings.error().text();
    EXPECT_EQ(c.platform.recognized, c.passes) << c.name;
    EXPECT_EQ(readings->latin.has_value(), c.latin) << c.name;
    // Both passes read the one bitmap.
    EXPECT_EQ(c.platform.bitmaps.size(), 1u) << c.name;
  }
}

TEST(RecognizeText, FailureTexts) {
  const Error denied = Error::platform(int32_t(0x80070005), "Access is denied.");
  struct Case {
    const char* name;
    ScriptedPlatform platform;
    std::string text;
  };
  std::vector<Case> cases;
  {
    ScriptedPlatform p;
    p.profile_engine.error = denied;
    cases.push_back({"no language and no user-profile engine", p, kNoRecognizer});
  }
  {
    ScriptedPlatform p;
    p.profile_engine.null = true;
    cases.push_back({"a null user-profile engine", p, kNoRecognizer});
  }
  {
    ScriptedPlatform p = with_language("ja", "Jpan");
    p.engines["ja"].error = denied;
    cases.push_back({"the chosen language's engine fails: its message alone", p,
                     "Access is denied. (0x80070005)"});
  }
  {
    ScriptedPlatform p = with_language("ja", "Jpan");
    p.engines["ja"].null = true;
    cases.push_back({"a null engine for the chosen language", p, kNoRecognizer});
  }
  {
    ScriptedPlatform p;
    p.bitmap_error = Error::platform(int32_t(0x80004001), "Not implemented");
    cases.push_back({"the bitmap cannot be made", p,
                     "The text couldn't be read: Not implemented (0x80004001)"});
  }
  {
    ScriptedPlatform p;
    p.bitmap_null = true;
    cases.push_back({"a null bitmap", p, "The text couldn't be read: 0x00000000"});
  }
  {
    ScriptedPlatform p;
    p.passes["profile"].error = denied;
    cases.push_back(
        {"the pass fails", p, "The text couldn't be read: Access is denied. (0x80070005)"});
  }
  {
    ScriptedPlatform p;
    p.passes["profile"].null = true;
    cases.push_back({"a pass without a result", p, "The text couldn't be read: 0x00000000"});
  }
  {
    ScriptedPlatform p = with_language("ja", "Jpan");
    p.passes["ja"].lines = {pass_line("x", {})};
    p.passes["en-US"].error = denied;
    cases.push_back({"the English pass fails: the main reading is dropped", p,
                     "The text couldn't be read: Access is denied. (0x80070005)"});
  }
  for (Case& c : cases) {
    const auto readings = recognize_text(picture(20, 10), c.platform);
    ASSERT_FALSE(readings) << c.name;
    EXPECT_EQ(readings.error().text(), c.text) << c.name;
    const auto text = ocr_to_text(picture(20, 10), c.platform);
    ASSERT_FALSE(text) << c.name;
    EXPECT_EQ(text.error().text(), c.text) << c.name;
  }
}

TEST(RecognizeText, ResultWithoutLinesIsAnEmptyReading) {
  ScriptedPlatform p;
  const auto readings = recognize_text(picture(20, 10), p);
  ASSERT_TRUE(readings);
  EXPECT_TRUE(readings->main.empty());
  EXPECT_EQ(ocr_to_text(picture(20, 10), p), Result<std::string>(""));
}

TEST(RecognizeText, ScalesThePictureAndTheBoxesBack) {
  struct Case {
    uint32_t w, h;
    std::optional<uint32_t> limit;  // none: the query fails
    uint32_t bitmap_w, bitmap_h;
    IntRect word;  // of the bitmap box (10, 20, 30, 40)
  };
  const Case cases[] = {
      {4000, 1000, 2600, 2000, 500, {20, 40, 80, 120}},     // k = 2
      {4000, 1000, 6000, 4000, 1000, {10, 20, 40, 60}},     // its own size
      {1000, 400, 2600, 2000, 800, {5, 10, 20, 30}},        // doubled, boxes halved
      {2601, 3, 2600, 1300, 1, {20, 40, 80, 120}},          // odd sizes when shrinking
      {2601, 3, std::nullopt, 1300, 1, {20, 40, 80, 120}},  // the default limit of 2600
      {5201, 1, 2600, 1733, 1, {30, 60, 120, 180}},         // a side never becomes 0
      {1300, 1300, 2600, 2600, 2600, {5, 10, 20, 30}},      // 2 x 1300 fits: doubled
      {1301, 10, 2600, 1301, 10, {10, 20, 40, 60}},         // neither
  };
  for (const Case& c : cases) {
    ScriptedPlatform p;
    p.max_dimension = c.limit;
    p.passes["profile"].lines = {pass_line("w", {{"w", 10, 20, 30, 40}})};
    const auto readings = recognize_text(picture(c.w, c.h), p);
    ASSERT_TRUE(readings) << c.w;
    ASSERT_EQ(p.bitmaps.size(), 1u);
    EXPECT_EQ(p.bitmaps[0].width, c.bitmap_w) << c.w << "x" << c.h;
    EXPECT_EQ(p.bitmaps[0].height, c.bitmap_h) << c.w << "x" << c.h;
    ASSERT_EQ(readings->main.size(), 1u);
    EXPECT_EQ(readings->main[0].words.at(0).rect, c.word) << c.w << "x" << c.h;
  }
}

TEST(ScaledLines, RoundsOutwardAndBoundsTheLine) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<OcrPassLine> pass = {
      pass_line("a b", {{"a", 10.2f, 5.7f, 20.1f, 8.0f}, {"b", 40, 2, 5, 20}}),
      pass_line("n", {{"n", nan, 3, 4, nan}, {"m", 1, 6, 2, 2}}),
      pass_line("", {}),
      pass_line("huge", {{"h", -3e9f, 0, 6e9f, 1}}),
  };
  const auto lines = scaled_lines(pass, 1);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].words[0].rect, (IntRect{10, 5, 31, 14}));
  EXPECT_EQ(lines[0].words[1].rect, (IntRect{40, 2, 45, 22}));
  EXPECT_FLOAT_EQ(lines[0].left, 10.2f);
  EXPECT_FLOAT_EQ(lines[0].top, 2);
  EXPECT_FLOAT_EQ(lines[0].right, 45);
  EXPECT_FLOAT_EQ(lines[0].bottom, 22);
  // NaN gives 0 in a rectangle and never replaces a number in the bounds.
  EXPECT_EQ(lines[1].words[0].rect, (IntRect{0, 3, 0, 0}));
  EXPECT_FLOAT_EQ(lines[1].left, 1);
  EXPECT_FLOAT_EQ(lines[1].top, 3);
  EXPECT_FLOAT_EQ(lines[1].right, 3);
  EXPECT_FLOAT_EQ(lines[1].bottom, 8);
  // A line without words keeps bounds that nothing lies inside.
  EXPECT_EQ(lines[2].left, std::numeric_limits<float>::max());
  EXPECT_EQ(lines[2].right, -std::numeric_limits<float>::max());
  // Beyond 32 bits the rectangle saturates.
  EXPECT_EQ(lines[3].words[0].rect, (IntRect{INT32_MIN, 0, INT32_MAX, 1}));
}

TEST(ScaledLines, TextsStayAsRecognised) {
  const std::string clef = "\xF0\x9D\x84\x9E";  // outside the Basic Multilingual Plane
  const auto lines = scaled_lines({pass_line(clef + " x", {{clef, 0, 0, 1, 1}})}, 0.5f);
  EXPECT_EQ(lines.at(0).text, clef + " x");
  EXPECT_EQ(lines.at(0).words.at(0).text, clef);
  EXPECT_EQ(lines.at(0).words.at(0).rect, (IntRect{0, 0, 1, 1}));
}

OcrLine line(std::string text, float left, float top, float right, float bottom,
             std::vector<OcrWord> words = {}) {
  if (words.empty()) words.push_back({text, {}});
  OcrLine l{std::move(text), std::move(words)};
  l.left = left;
  l.top = top;
  l.right = right;
  l.bottom = bottom;
  return l;
}

std::vector<std::string> texts(const std::vector<OcrLine>& lines) {
  std::vector<std::string> out;
  for (const OcrLine& l : lines) out.push_back(l.text);
  return out;
}

TEST(PreferLatin, ReplacesMostlyLatinLinesByTheEnglishOnTheirRow) {
  OcrReadings r;
  r.main = {
      line("Tokio", 0, 0, 100, 20),                       // Latin: the English line of its row
      line("Heilo wrld", 0, 30, 100, 50),                 // Latin: replaced by two lines
      line("Tokyo", 0, 60, 100, 80),                      // no English line on its row
      line("Tokyo ok", 200, 0, 300, 20),                  // shares the first English line
      line("\xE6\x97\xA5\xE6\x9C\xAC", 0, 90, 100, 110),  // 日本: not Latin, stays
  };
  OcrLine empty;
  empty.text = "nothing";
  r.latin = {
      line("Japan", 0, 5, 300, 15, {{"Japan", {1, 2, 3, 4}}}),
      line("Hello", 0, 32, 40, 48, {{"Hello", {5, 6, 7, 8}}}),
      line("world", 45, 35, 100, 52, {{"world", {9, 10, 11, 12}}}),
      line("far", 150, 62, 190, 78),   // on the row but beside it
      line("Nihon", 0, 92, 100, 108),  // on the row of a line that is not Latin
      empty,                           // a line without words matches nothing
  };
  const auto lines = prefer_latin_lines(r);
  EXPECT_EQ(texts(lines), (std::vector<std::string>{"Japan", "Hello world", "Tokyo", "Japan",
                                                    "\xE6\x97\xA5\xE6\x9C\xAC"}));
  ASSERT_EQ(lines[1].words.size(), 2u);
  EXPECT_EQ(lines[1].words[1].rect, (IntRect{9, 10, 11, 12}));
  EXPECT_FLOAT_EQ(lines[1].left, 0);
  EXPECT_FLOAT_EQ(lines[1].top, 32);
  EXPECT_FLOAT_EQ(lines[1].right, 100);
  EXPECT_FLOAT_EQ(lines[1].bottom, 52);
  EXPECT_EQ(join_line_texts(lines), "Japan\nHello world\nTokyo\nJapan\n\xE6\x97\xA5\xE6\x9C\xAC");

  r.latin.reset();  // without an English reading the main one stands
  EXPECT_EQ(texts(prefer_latin_lines(r)), texts(r.main));
}

TEST(PreferLatin, RowEdges) {
  // The English line's centre height must lie inside the main line, edges included, and
  // the extents must overlap, touching is not enough.
  const OcrLine q = line("abc", 10, 10, 20, 20);
  struct Case {
    OcrLine p;
    bool joins;
  };
  const Case cases[] = {
      {line("top", 10, 0, 20, 20), true},        // centre 10: on the top edge
      {line("bottom", 10, 20, 20, 20), true},    // centre 20: on the bottom edge
      {line("above", 10, 0, 20, 19.9f), false},  // centre 9.95
      {line("left", 0, 10, 10, 20), false},      // touches on the left
      {line("right", 20, 10, 30, 20), false},    // touches on the right
      {line("inside", 12, 14, 13, 16), true},
  };
  for (const Case& c : cases) {
    OcrReadings r;
    r.main = {q};
    r.latin = {c.p};
    EXPECT_EQ(prefer_latin_lines(r).at(0).text, c.joins ? c.p.text : "abc") << c.p.text;
  }
}

TEST(OcrToText, JoinsTheLinesWithLineFeedsAndPrefersLatin) {
  ScriptedPlatform p = with_language("ja", "Jpan");
  p.passes["ja"].lines = {pass_line("\xE3\x81\x82", {{"\xE3\x81\x82", 0, 0, 10, 10}}),
                          pass_line("Hel1o", {{"Hel1o", 0, 20, 40, 10}})};
  p.passes["en-US"].lines = {pass_line("Hello", {{"Hello", 0, 22, 40, 8}})};
  EXPECT_EQ(ocr_to_text(picture(100, 100), p), Result<std::string>("\xE3\x81\x82\nHello"));
}

// --- The bitmap -----------------------------------------------------------------------------

Image from_channels(uint32_t w, uint32_t h, const std::vector<std::array<uint8_t, 4>>& px) {
  Image image = Image::blank(w, h);
  for (std::size_t i = 0; i < px.size(); ++i) {
    for (int c = 0; c < 4; ++c) image.pixels[i * 4 + c] = px[i][c];
  }
  return image;
}

std::vector<uint8_t> channel(const Image& image, int c) {
  std::vector<uint8_t> out;
  for (std::size_t i = c; i < image.pixels.size(); i += 4) out.push_back(image.pixels[i]);
  return out;
}

TEST(DoublePicture, TwoByTwoWorkedOutByHand) {
  // Blue 0 100 / 200 40; green 0 2 / 0 2 (halves round up); red flat; alpha 255 in one corner.
  const Image small =
      from_channels(2, 2, {{0, 0, 255, 255}, {100, 2, 255, 0}, {200, 0, 255, 0}, {40, 2, 255, 0}});
  const Image big = double_picture(small);
  ASSERT_EQ(big.width, 4u);
  ASSERT_EQ(big.height, 4u);
  EXPECT_EQ(channel(big, 0), (std::vector<uint8_t>{0, 25, 75, 100,    //
                                                   50, 59, 76, 85,    //
                                                   150, 126, 79, 55,  //
                                                   200, 160, 80, 40}));
  EXPECT_EQ(channel(big, 1),
            (std::vector<uint8_t>{0, 1, 2, 2, 0, 1, 2, 2, 0, 1, 2, 2, 0, 1, 2, 2}));
  EXPECT_EQ(channel(big, 2), std::vector<uint8_t>(16, 255));
  EXPECT_EQ(channel(big, 3), (std::vector<uint8_t>{255, 191, 64, 0,  //
                                                   191, 143, 48, 0,  //
                                                   64, 48, 16, 0,    //
                                                   0, 0, 0, 0}));
}

// The filter as the formula states it, one pixel at a time in floating point.
Image double_by_formula(const Image& p) {
  const uint32_t w = p.width, h = p.height;
  Image out = Image::blank(2 * w, 2 * h);
  const auto at = [&](uint32_t x, uint32_t y, int c) {
    return double(p.pixels[(std::size_t(y) * w + x) * 4 + c]);
  };
  for (uint32_t y = 0; y < 2 * h; ++y) {
    for (uint32_t x = 0; x < 2 * w; ++x) {
      const double sx = std::max(0.0, (x + 0.5) * 0.5 - 0.5);
      const double sy = std::max(0.0, (y + 0.5) * 0.5 - 0.5);
      const uint32_t x0 = std::min(uint32_t(std::floor(sx)), w - 1), x1 = std::min(x0 + 1, w - 1);
      const uint32_t y0 = std::min(uint32_t(std::floor(sy)), h - 1), y1 = std::min(y0 + 1, h - 1);
      const double fx = sx - x0, fy = sy - y0;
      for (int c = 0; c < 4; ++c) {
        const double v = (at(x1, y1, c) * fx + at(x0, y1, c) * (1 - fx)) * fy +
                         (at(x1, y0, c) * fx + at(x0, y0, c) * (1 - fx)) * (1 - fy);
        out.pixels[(std::size_t(y) * 2 * w + x) * 4 + c] =
            uint8_t(std::clamp(std::round(v), 0.0, 255.0));
      }
    }
  }
  return out;
}

TEST(DoublePicture, MatchesTheFormulaOnOddSizes) {
  for (const auto& [w, h] :
       {std::pair{7u, 5u}, std::pair{1u, 1u}, std::pair{1u, 4u}, std::pair{3u, 1u}}) {
    Image p = Image::blank(w, h);
    uint32_t seed = 12345 + w * 7 + h;
    for (uint8_t& b : p.pixels) {
      seed = seed * 1103515245 + 12345;
      b = uint8_t(seed >> 16);
    }
    EXPECT_EQ(double_picture(p), double_by_formula(p)) << w << "x" << h;
  }
}

TEST(ShrinkPicture, TakesEveryKthPixel) {
  Image p = Image::blank(5, 3);
  for (std::size_t i = 0; i < p.pixels.size(); ++i) p.pixels[i] = uint8_t(i);
  const Image s = shrink_picture(p, 2);
  ASSERT_EQ(s.width, 2u);
  ASSERT_EQ(s.height, 1u);
  // Pixels (0, 0) and (2, 0).
  EXPECT_EQ(s.pixels, (std::vector<uint8_t>{0, 1, 2, 3, 8, 9, 10, 11}));
  const Image tall = shrink_picture(p, 4);  // 5 div 4 = 1, 3 div 4 = 0 kept at 1
  EXPECT_EQ(tall.width, 1u);
  EXPECT_EQ(tall.height, 1u);
  EXPECT_EQ(tall.pixels, (std::vector<uint8_t>{0, 1, 2, 3}));
}

}  // namespace
}  // namespace tessivo
