#include "base/white_space.h"

#include <gtest/gtest.h>

namespace tessivo {
namespace {

TEST(WhiteSpace, TheUnicodePropertyExactly) {
  for (char32_t c : {0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x20, 0x85, 0xA0, 0x1680, 0x2000, 0x2005, 0x200A,
                     0x2028, 0x2029, 0x202F, 0x205F, 0x3000}) {
    EXPECT_TRUE(is_white_space(c)) << static_cast<unsigned>(c);
  }
  // Format characters and separators that are not White_Space.
  for (char32_t c :
       {0x00, 0x08, 0x0E, 0x1C, 0x1F, 0x84, 0x180E, 0x200B, 0x200C, 0x2060, 0xFEFF, 0x41, 0xFFFD}) {
    EXPECT_FALSE(is_white_space(c)) << static_cast<unsigned>(c);
  }
}

TEST(WhiteSpace, TrimsBothEndsOnly) {
  EXPECT_EQ(trim_white_space("  a b\t\n"), "a b");
  EXPECT_EQ(trim_white_space("\xE3\x80\x80x\xE2\x80\xA8"), "x");  // U+3000, U+2028
  EXPECT_EQ(trim_white_space(" \t "), "");
  EXPECT_EQ(trim_white_space(""), "");
  EXPECT_EQ(trim_white_space("\xE2\x80\x8B"), "\xE2\x80\x8B");  // U+200B stays
  // Broken bytes are kept, never taken for white space.
  EXPECT_EQ(trim_white_space(" \xFF "), "\xFF");
  EXPECT_EQ(trim_white_space("\xC2 "), "\xC2");
}

}  // namespace
}  // namespace tessivo
