#include "shell/wide_text.h"

#include <gtest/gtest.h>

namespace tessivo {
namespace {

TEST(WideText, UnpairedSurrogatesAreFoundAndReplaced) {
  const std::u16string pair = u"a\U0001F600b";
  EXPECT_TRUE(is_well_formed_utf16(pair));
  EXPECT_EQ(replace_unpaired_surrogates(pair), pair);
  const std::u16string lone_high = std::u16string(u"a") + char16_t{0xD83D} + u"b";
  const std::u16string lone_low = std::u16string(u"a") + char16_t{0xDE00};
  const std::u16string reversed = std::u16string{char16_t{0xDE00}, char16_t{0xD83D}};
  EXPECT_FALSE(is_well_formed_utf16(lone_high));
  EXPECT_FALSE(is_well_formed_utf16(lone_low));
  EXPECT_FALSE(is_well_formed_utf16(reversed));
  EXPECT_EQ(replace_unpaired_surrogates(lone_high), u"a\uFFFDb");
  EXPECT_EQ(replace_unpaired_surrogates(lone_low), u"a\uFFFD");
  EXPECT_EQ(replace_unpaired_surrogates(reversed), u"\uFFFD\uFFFD");
}

}  // namespace
}  // namespace tessivo
