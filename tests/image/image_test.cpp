// Cutting rectangles out of images and their conversion to RGB.
#include "image/image.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>

namespace tessivo {
namespace {

// A 5 x 3 image whose every byte tells where it lies: pixel (x, y) holds x, y, 10 * y + x, 255.
Image numbered() {
  Image image = Image::blank(5, 3);
  for (uint32_t y = 0; y < 3; ++y) {
    for (uint32_t x = 0; x < 5; ++x) {
      uint8_t* p = &image.pixels[(y * 5 + x) * 4];
      p[0] = uint8_t(x), p[1] = uint8_t(y), p[2] = uint8_t(10 * y + x), p[3] = 255;
    }
  }
  return image;
}

// The pixel (x, y) of `numbered` as it must appear in a crop.
void expect_numbered_pixel(const Image& crop, uint32_t cx, uint32_t cy, uint32_t x, uint32_t y) {
  const uint8_t* p = &crop.pixels[(cy * crop.width + cx) * 4];
  EXPECT_EQ(p[0], x);
  EXPECT_EQ(p[1], y);
  EXPECT_EQ(p[2], 10 * y + x);
  EXPECT_EQ(p[3], 255);
}

TEST(ImageCrop, CutsTheRowsOfTheRectangle) {
  const Image image = numbered();
  const Image crop = image.crop({1, 1, 4, 3});
  ASSERT_EQ(crop.width, 3u);
  ASSERT_EQ(crop.height, 2u);
  ASSERT_TRUE(crop.is_consistent());
  for (uint32_t y = 0; y < 2; ++y) {
    for (uint32_t x = 0; x < 3; ++x) expect_numbered_pixel(crop, x, y, x + 1, y + 1);
  }
}

TEST(ImageCrop, OnePixelAndTheWholeImage) {
  const Image image = numbered();
  const Image one = image.crop({4, 2, 5, 3});
  ASSERT_EQ(one.pixels.size(), 4u);
  expect_numbered_pixel(one, 0, 0, 4, 2);
  EXPECT_EQ(image.crop({0, 0, 5, 3}), image);
}

TEST(ImageCrop, ClipsRectanglesThatReachOutside) {
  const Image image = numbered();
  struct Case {
    IntRect rect;
    IntRect kept;  // in the image's pixels; empty when nothing is left
  };
  const Case cases[] = {
      {{-2, -1, 2, 2}, {0, 0, 2, 2}},
      {{3, 1, 100, 100}, {3, 1, 5, 3}},
      {{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, {0, 0, 5, 3}},
      {{5, 0, 7, 3}, {}},   // right of the image
      {{0, -4, 5, 0}, {}},  // above it
      {{3, 1, 3, 2}, {}},   // no width
      {{4, 2, 1, 0}, {}},   // turned around
  };
  for (const Case& c : cases) {
    const Image crop = image.crop(c.rect);
    SCOPED_TRACE(testing::Message() << c.rect.left << "," << c.rect.top << "," << c.rect.right
                                    << "," << c.rect.bottom);
    ASSERT_EQ(crop.width, uint32_t(c.kept.width()));
    ASSERT_EQ(crop.height, uint32_t(c.kept.height()));
    ASSERT_TRUE(crop.is_consistent());
    for (uint32_t y = 0; y < crop.height; ++y) {
      for (uint32_t x = 0; x < crop.width; ++x) {
        expect_numbered_pixel(crop, x, y, x + c.kept.left, y + c.kept.top);
      }
    }
  }
}

TEST(ImageCrop, AnImageWhosePixelsDoNotMatchItsSizeGivesNothing) {
  Image image = numbered();
  image.pixels.resize(image.pixels.size() - 4);
  EXPECT_TRUE(image.crop({0, 0, 5, 3}).is_empty());
  EXPECT_TRUE(Image{}.crop({0, 0, 1, 1}).is_empty());
}

TEST(ImageToRgb, ReordersAndDropsTheAlpha) {
  const std::vector<uint8_t> bgra = {1, 2, 3, 4, 10, 20, 30, 40, 7, 8};  // a partial third pixel
  EXPECT_EQ(image_to_rgb(bgra), (std::vector<uint8_t>{3, 2, 1, 30, 20, 10}));
  EXPECT_TRUE(image_to_rgb({}).empty());
}

TEST(ImageToRgb, AgreesWithAPixelByPixelConversionAtEveryLength) {
  std::mt19937 rng(7);
  for (std::size_t length = 0; length <= 83; ++length) {  // across the four-pixel steps
    std::vector<uint8_t> bgra(length);
    for (auto& b : bgra) b = uint8_t(rng());
    std::vector<uint8_t> expected;
    for (std::size_t i = 0; i + 4 <= length; i += 4) {
      expected.insert(expected.end(), {bgra[i + 2], bgra[i + 1], bgra[i]});
    }
    EXPECT_EQ(image_to_rgb(bgra), expected) << length;
  }
}

}  // namespace
}  // namespace tessivo
