#include "color/color.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tessivo {
namespace {

TEST(ParseColor, AcceptsBothFormsInEitherCaseWithBlanksAround) {
  const struct {
    const char* text;
    Color color;
  } good[] = {
      {"#E53935", rgba(0xE5, 0x39, 0x35, 0xFF)},
      {"  #e53935\t", rgba(0xE5, 0x39, 0x35, 0xFF)},
      {"\xE3\x80\x80#e53935\xC2\x85", rgba(0xE5, 0x39, 0x35, 0xFF)},  // U+3000, U+0085
      {"#E5393580", rgba(0xE5, 0x39, 0x35, 0x80)},
      {"#00000000", rgba(0, 0, 0, 0)},
      {"#fFfFfF", rgba(0xFF, 0xFF, 0xFF, 0xFF)},
  };
  for (const auto& c : good) {
    EXPECT_EQ(parse_color(c.text), std::optional<Color>(c.color)) << c.text;
  }
}

TEST(ParseColor, RefusesEverythingElse) {
  for (const char* text : {"E53935", "#E5393", "#E539350", "#GG0000", "", "#", "#E53935 0",
                           "#E5393580FF", "##E5393", "#+1+2+3", "#E5 935", "\xC2\xA0"}) {
    EXPECT_EQ(parse_color(text), std::nullopt) << text;
  }
}

TEST(ParseColor, ByteOrderIsRedGreenBlueAlpha) {
  const Color c = *parse_color("#112233");
  EXPECT_EQ(c, 0xFF332211u);
  EXPECT_EQ(red_of(c), 0x11);
  EXPECT_EQ(green_of(c), 0x22);
  EXPECT_EQ(blue_of(c), 0x33);
  EXPECT_EQ(alpha_of(c), 0xFF);
}

TEST(ParseColors, LeavesOutWhatItRefuses) {
  const std::vector<std::string> texts = {"#FF0000", "red", "#00FF00"};
  EXPECT_EQ(parse_colors(texts), (std::vector<Color>{rgba(255, 0, 0), rgba(0, 255, 0)}));
  EXPECT_TRUE(parse_colors(std::vector<std::string>{}).empty());
}

}  // namespace
}  // namespace tessivo
