#include "base/utf.h"

#include <gtest/gtest.h>

#include <string>

namespace tessivo {
namespace {

struct Utf8Case {
  const char* name;
  std::string utf8;
  std::u16string utf16;
};

class Utf8ToUtf16 : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8ToUtf16, Converts) {
  const auto& c = GetParam();
  EXPECT_EQ(to_utf16(c.utf8), c.utf16);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8ToUtf16,
    ::testing::Values(
        Utf8Case{"empty", "", u""},
        Utf8Case{"ascii", "Tessivo", u"Tessivo"},
        Utf8Case{"two_three_four_bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", u"é€\U0001F600"},
        Utf8Case{"nul_kept", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
        Utf8Case{"stray_continuation", "a\x80z", u"a\uFFFDz"},
        Utf8Case{"truncated_at_end", "a\xE2\x82", u"a\uFFFD"},
        // A truncated sequence is one replacement; the next byte starts anew.
        Utf8Case{"truncated_then_ascii", "\xE2\x82z", u"\uFFFDz"},
        Utf8Case{"overlong_slash", "\xC0\xAF", u"\uFFFD\uFFFD"},
        Utf8Case{"overlong_three", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
        Utf8Case{"surrogate_encoded", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        Utf8Case{"above_max", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        Utf8Case{"invalid_lead", "\xFF\xFE", u"\uFFFD\uFFFD"},
        Utf8Case{"max_code_point", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Utf16ToUtf8, ConvertsPairsAndReplacesLoneSurrogates) {
  EXPECT_EQ(to_utf8(u"é€\U0001F600"), "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
  const char16_t lone_high[] = {u'a', 0xD83D, u'b'};
  EXPECT_EQ(to_utf8(std::u16string_view(lone_high, 3)), "a\xEF\xBF\xBD" "b");
  const char16_t lone_low[] = {0xDE00};
  EXPECT_EQ(to_utf8(std::u16string_view(lone_low, 1)), "\xEF\xBF\xBD");
  const char16_t high_at_end[] = {u'x', 0xD83D};
  EXPECT_EQ(to_utf8(std::u16string_view(high_at_end, 2)), "x\xEF\xBF\xBD");
}

TEST(Utf, RoundTripsEveryScalarValue) {
  std::string all;
  for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    append_utf8(all, cp);
  }
  const std::u16string units = to_utf16(all);
  EXPECT_EQ(units.size(), 0x10000u - 0x800u + 2u * 0x100000u);
  EXPECT_EQ(to_utf8(units), all);
}

TEST(Utf, CharBoundaries) {
  const std::string s = "a\xC3\xA9\x80" "b\xE2\x82";
  //                     0 1   2   3    4 5   6
  const bool expected[] = {true, true, false, true, true, true, false, true};
  for (std::size_t i = 0; i <= s.size(); ++i) {
    EXPECT_EQ(is_char_boundary(s, i), expected[i]) << "at " << i;
  }
  EXPECT_FALSE(is_char_boundary(s, s.size() + 1));
}

}  // namespace
}  // namespace tessivo
