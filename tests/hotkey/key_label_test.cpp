#include "hotkey/key_label.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../text/language_scope.h"
#include "base/utf.h"
#include "hotkey/upper_case.h"

namespace tessivo {
namespace {

constexpr std::uint32_t dead = 0x80000000u;

TEST(KeyLabel, FromTheLayoutsLookups) {
  struct Case {
    const char* layout;
    std::uint32_t vk;
    std::uint32_t character;
    std::optional<std::string> label;
  };
  const Case cases[] = {
      {"US", 192, '`', "~"},
      {"Russian", 192, 0x451, "Ё"},
      {"German (a dead key)", 220, dead | '^', "^"},
      {"French", 222, 0xB2, "²"},
      {"Spanish", 220, 0xBA, "º"},
      {"Turkish Q", 192, '"', "\""},
      {"Hungarian", 48, '0', "0"},
      {"Greek (a dead grave)", 192, dead | '`', "~"},
      {"Armenian letter", 192, 0x587, "ԵՒ"},  // two characters in upper case
      {"a lower-case Latin letter", 192, U'ß', "SS"},
      {"Arabic letter", 192, 0x630, "ذ"},
      {"a no-break space", 192, 0xA0, "\u00A0"},
      {"no virtual key", 0, '`', std::nullopt},
      {"no character", 192, 0, std::nullopt},
      {"a control character", 192, 0x1B, std::nullopt},
      {"DEL", 192, 0x7F, std::nullopt},
      {"a C1 control", 192, 0x9F, std::nullopt},
      {"a surrogate", 192, 0xD800, std::nullopt},
      {"beyond Unicode", 192, 0x110000, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(key_label(c.vk, c.character), c.label) << c.layout;
}

TEST(KeyLabel, LayoutOfTheLanguage) {
  using Names = std::vector<std::optional<std::string>>;
  const Names installed = {"en-US", "de-DE", "ru-RU", "nn-NO", "de-AT"};
  EXPECT_EQ(layout_for_language(installed, test::code("de")), 1u);  // the first German one
  EXPECT_EQ(layout_for_language(installed, test::code("ru")), 2u);
  EXPECT_EQ(layout_for_language(installed, test::code("nb")), 3u);
  EXPECT_EQ(layout_for_language(installed, test::code("fr")), 0u);  // none: the first layout
  EXPECT_EQ(layout_for_language(Names{}, test::code("en")), std::nullopt);
  // A layout without a locale name is of no language, not of English.
  EXPECT_EQ(layout_for_language(Names{std::nullopt, "en-GB"}, test::code("en")), 1u);
  EXPECT_EQ(layout_for_language(Names{std::nullopt, "de-DE"}, test::code("en")), 0u);
}

std::string upper(char32_t c) {
  std::string out;
  for (const char32_t u : upper_case(c)) append_utf8(out, u);
  return out;
}

TEST(UpperCase, SingleAndMultipleCharacters) {
  const std::pair<char32_t, std::string> cases[] = {
      {U'a', "A"},
      {U'z', "Z"},
      {U'A', "A"},
      {U'1', "1"},
      {U'~', "~"},
      {U'µ', "Μ"},
      {U'ÿ', "Ÿ"},
      {U'ß', "SS"},
      {U'ā', "Ā"},
      {U'Ā', "Ā"},
      {U'ǅ', "Ǆ"},
      {U'ǆ', "Ǆ"},
      {U'ё', "Ё"},
      {U'я', "Я"},
      {U'ѡ', "Ѡ"},
      {U'ς', "Σ"},
      {U'ΐ', "\u0399\u0308\u0301"},
      {U'ﬃ', "FFI"},
      {U'ა', "Ა"},
      {U'ꭰ', "Ꭰ"},
      {U'𐐨', "𐐀"},
      {U'„', "„"},
      {U'ذ', "ذ"},
      {U'\U0010FFFF', "\U0010FFFF"},
  };
  for (const auto& [c, expected] : cases)
    EXPECT_EQ(upper(c), expected) << "U+" << std::hex << std::uint32_t(c);
}

}  // namespace
}  // namespace tessivo
