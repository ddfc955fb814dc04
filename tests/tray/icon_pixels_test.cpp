#include "tray/icon_pixels.h"

#include <gtest/gtest.h>

namespace tessivo {
namespace {

TEST(IconPixels, UnpremultipliesByAlpha) {
  struct Case {
    std::uint8_t in[4];
    std::uint8_t out[4];
  } cases[] = {
      {{10, 20, 30, 255}, {10, 20, 30, 255}},  // opaque: unchanged
      {{10, 20, 30, 0}, {0, 0, 0, 0}},         // transparent: all zero
      {{31, 71, 3, 100}, {79, 181, 8, 100}},   // 79.05, 181.05, 7.65, each + 0.5
      {{2, 3, 9, 2}, {255, 255, 255, 2}},      // clamped to 255
      {{0, 10, 20, 128}, {0, 20, 40, 128}},    // 19.92 + 0.5, 39.84 + 0.5
  };
  for (const Case& c : cases) {
    const auto out = unpremultiply(c.in);
    ASSERT_EQ(out.size(), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(out[i], c.out[i]) << int{c.in[3]} << " byte " << i;
  }
}

TEST(IconPixels, ProgramIconIsASquareOfTheAccentColour) {
  EXPECT_FALSE(program_icon_pixels(0));
  const auto icon = program_icon_pixels(32);
  ASSERT_TRUE(icon);
  ASSERT_EQ(icon->size, 32);
  ASSERT_EQ(icon->bgra.size(), 32u * 32 * 4);
  const std::uint8_t* centre = &icon->bgra[(16 * 32 + 16) * 4];
  EXPECT_EQ(centre[0], 235);
  EXPECT_EQ(centre[1], 111);
  EXPECT_EQ(centre[2], 47);
  EXPECT_EQ(centre[3], 255);
  EXPECT_EQ(icon->bgra[3], 0);  // the corner stays transparent
}

}  // namespace
}  // namespace tessivo
