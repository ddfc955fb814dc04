// The rendered selection: the frozen picture's part with the committed shapes on it.
#include "draw/render.h"

#include <gtest/gtest.h>

#include <cstring>

namespace tessivo {
namespace {

// A frozen picture whose every pixel is different, with a fourth byte of 0x5A.
Image frozen_picture() {
  Image image = Image::blank(100, 80);
  for (uint32_t y = 0; y < 80; ++y) {
    for (uint32_t x = 0; x < 100; ++x) {
      uint8_t* p = &image.pixels[(y * 100 + x) * 4];
      p[0] = uint8_t(x * 2);
      p[1] = uint8_t(y * 3);
      p[2] = uint8_t(x + y);
      p[3] = 0x5A;
    }
  }
  return image;
}

uint32_t word(const Image& image, uint32_t x, uint32_t y) {
  uint32_t w;
  std::memcpy(&w, &image.pixels[(y * image.width + x) * 4], 4);
  return w;
}

TEST(RenderSelection, CutsShapesAtTheSelectionsEdge) {
  const Image frozen = frozen_picture();
  const IntRect selection{20, 10, 70, 60};
  const Shape shapes[] = {
      // Crosses the left edge: frozen x 10..40, y 30..50.
      {FilledRectangle{10, 30, 40, 50}, {255, 0, 0, 255}, 1},
      // Crosses the bottom-right corner, half-transparent white.
      {FilledRectangle{60, 50, 95, 75}, {255, 255, 255, 128}, 1},
      // Entirely outside.
      {FilledRectangle{0, 0, 15, 8}, {0, 0, 255, 255}, 1},
  };
  const auto picture = render_selection(frozen, selection, shapes);
  ASSERT_TRUE(picture);
  ASSERT_EQ(picture->width, 50u);
  ASSERT_EQ(picture->height, 50u);
  const Image crop = frozen.crop(selection);
  for (uint32_t y = 0; y < 50; ++y) {
    for (uint32_t x = 0; x < 50; ++x) {
      const uint32_t fx = x + 20, fy = y + 10;
      const uint32_t under = word(crop, x, y);
      uint32_t expected = under;
      if (fx < 40 && fy >= 30 && fy < 50) expected = 0x5AFF0000u;
      if (fx >= 60 && fy >= 50) {
        // Premultiplied 128 over each byte: (old x 127 + 127) / 255 + 128.
        expected = 0x5A000000u;
        for (int c = 0; c < 3; ++c) {
          const uint32_t old = (under >> (8 * c)) & 0xFF;
          expected |= ((old * 127 + 127) / 255 + 128) << (8 * c);
        }
      }
      ASSERT_EQ(word(*picture, x, y), expected) << x << "," << y;
    }
  }
}

TEST(RenderSelection, WithoutShapesIsTheCrop) {
  const Image frozen = frozen_picture();
  const auto picture = render_selection(frozen, {5, 6, 45, 26}, {});
  ASSERT_TRUE(picture);
  EXPECT_EQ(*picture, frozen.crop({5, 6, 45, 26}));
}

TEST(RenderSelection, KeepsToTheImage) {
  const Image frozen = frozen_picture();
  const Shape dot[] = {{FilledRectangle{90, 70, 92, 72}, {0, 255, 0, 255}, 1}};
  // Beyond the image's corner: cut to it, shapes placed from the cut's corner.
  const auto picture = render_selection(frozen, {80, 60, 140, 120}, dot);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width, 20u);
  EXPECT_EQ(picture->height, 20u);
  EXPECT_EQ(word(*picture, 10, 10), 0x5A00FF00u);
  EXPECT_EQ(word(*picture, 12, 10), word(frozen, 92, 70));
  // Nothing to render: empty, outside the image, or an image that does not hold its pixels.
  EXPECT_FALSE(render_selection(frozen, {10, 10, 10, 40}, dot));
  EXPECT_FALSE(render_selection(frozen, {100, 0, 120, 40}, dot));
  Image broken = frozen;
  broken.pixels.pop_back();
  EXPECT_FALSE(render_selection(broken, {0, 0, 10, 10}, dot));
}

}  // namespace
}  // namespace tessivo
