// Which lines count as mostly Latin, with Unicode's Alphabetic property deciding what a letter
// is.
#include "ocr/latin.h"

#include <gtest/gtest.h>

#include <string>

namespace tessivo {
namespace {

TEST(IsMostlyLatin, Examples) {
  struct Case {
    const char* text;
    bool latin;
  };
  const Case cases[] = {
      {"Hello \xD0\xBC\xD0\xB8\xD1\x80", true},  // Hello мир: 5 Latin, 3 others
      {"\xD0\xBC\xD0\xB8\xD1\x80 hi", false},    // мир hi
      {"123", false},
      {"", false},
      {"\xC3\x87"
       "a va",
       true},                                  // Ça va
      {"\xC3\x87\xC3\x87 \xD0\xBC", true},     // ÇÇ м: Ç is Latin
      {"ab \xE0\xA4\x95\xE0\xA4\xBF", false},  // ab कि: the vowel sign counts as a letter
      {"ab \xE2\x85\xAB\xE2\x85\xAB", false},  // ab ⅫⅫ: letter numbers count
      {"\xE0\xA4\xA8\xE0\xA4\xAE\xE0\xA4\xB8\xE0\xA5\x8D\xE0\xA4\xA4\xE0\xA5\x87", false},  // नमस्ते
      {"a\xC2\xAA", false},                // ª is a letter above U+00A9 outside the Latin range
      {"a\xC3\x97\xC3\xB7", true},         // × and ÷ lie in the range but are no letters
      {"a\xC2\xB5", false},                // µ counts as another letter
      {"\xC9\x8F\xC9\x8F\xC9\x90", true},  // U+024F is Latin, U+0250 is not
  };
  for (const Case& c : cases) EXPECT_EQ(is_mostly_latin(c.text), c.latin) << c.text;
}

TEST(IsAlphabetic, FollowsUnicode) {
  struct Case {
    char32_t c;
    bool alphabetic;
  };
  const Case cases[] = {
      {U'A', true},      {U'0', false},    {U'_', false},
      {0x00AA, true},    {0x00D7, false},  {0x0345, true},  // a combining mark of Other_Alphabetic
      {0x093F, true},                                       // Devanagari vowel sign I
      {0x094D, false},                                      // Devanagari virama
      {0x216B, true},                                       // Roman numeral twelve
      {0x3042, true},    {0x1F600, false}, {0x20000, true},
      {0x10FFFF, false}, {0x2188, true},   {0x2189, false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_alphabetic(c.c), c.alphabetic) << uint32_t(c.c);
}

}  // namespace
}  // namespace tessivo
