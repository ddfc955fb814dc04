// Compositing the shape layers: over a 32-bit bitmap and over a pixmap.
#include "draw/composite.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "draw_test_util.h"

namespace tessivo {
namespace {

using test::make_pixmap;
using test::word_at;

uint32_t bitmap_word(const std::vector<uint8_t>& bitmap, uint32_t row_pixels, int x, int y) {
  uint32_t w;
  std::memcpy(&w, bitmap.data() + (size_t(y) * row_pixels + x) * 4, 4);
  return w;
}

void put(Pixmap& p, int x, int y, uint32_t word) {
  std::memcpy(p.data() + (y * p.width() + x) * 4, &word, 4);
}

struct Blit : ::testing::Test {
  static constexpr uint32_t kRow = 10;
  static constexpr uint32_t kBackground = 0x11000000u;  // black with a fourth byte of 0x11

  Blit() : bitmap(kRow * 8 * 4), layer(make_pixmap(4, 3)) {
    for (size_t i = 0; i < bitmap.size(); i += 4) std::memcpy(&bitmap[i], &kBackground, 4);
  }
  void blit(int32_t x, int32_t y, IntRect clip) {
    blit_premultiplied(bitmap, kRow, layer.view(), x, y, clip);
  }
  int changed() const {
    int n = 0;
    for (int y = 0; y < 8; ++y) {
      for (uint32_t x = 0; x < kRow; ++x) n += bitmap_word(bitmap, kRow, int(x), y) != kBackground;
    }
    return n;
  }

  std::vector<uint8_t> bitmap;
  Pixmap layer;
};

TEST_F(Blit, BlendsCopiesAndSkipsByAlphaKeepingTheFourthByte) {
  put(layer, 0, 0, 0xFF3366CCu);  // opaque: copied
  put(layer, 1, 0, 0x80808080u);  // half-transparent white: 128 over black
  put(layer, 2, 0, 0x00000000u);  // transparent: skipped
  put(layer, 3, 0, 0x40102030u);  // (0 x 191 + 127) / 255 + source = source
  blit(2, 1, {0, 0, 10, 8});
  EXPECT_EQ(bitmap_word(bitmap, kRow, 2, 1), 0x113366CCu);
  EXPECT_EQ(bitmap_word(bitmap, kRow, 3, 1), 0x11808080u);
  EXPECT_EQ(bitmap_word(bitmap, kRow, 4, 1), kBackground);
  EXPECT_EQ(bitmap_word(bitmap, kRow, 5, 1), 0x11102030u);
  EXPECT_EQ(changed(), 3);
}

TEST_F(Blit, BlendsOverColourWithRounding) {
  const uint32_t white = 0x77FFFFFFu;
  for (size_t i = 0; i < bitmap.size(); i += 4) std::memcpy(&bitmap[i], &white, 4);
  put(layer, 0, 0, 0x40000000u);  // black at alpha 64: (255 x 191 + 127) / 255 = 191
  put(layer, 1, 0, 0xC8000064u);  // (255 x 55 + 127) / 255 = 55, + 100 in the first byte
  blit(0, 0, {0, 0, 10, 8});
  EXPECT_EQ(bitmap_word(bitmap, kRow, 0, 0), 0x77BFBFBFu);
  EXPECT_EQ(bitmap_word(bitmap, kRow, 1, 0), 0x7737379Bu);
}

TEST_F(Blit, TouchesOnlyTheClipInsideTheBitmap) {
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 4; ++x) put(layer, x, y, 0xFFFFFFFFu);
  }
  struct Case {
    int32_t x, y;
    IntRect clip;
    int changed;
  };
  const Case cases[] = {
      {2, 1, {0, 0, 10, 8}, 12},
      {2, 1, {3, 2, 5, 100}, 4},            // the clip cuts the pixmap
      {2, 1, {0, 0, 2, 8}, 0},              // a clip that misses the pixmap
      {2, 1, {}, 0},                        // an empty clip
      {-2, -1, {-100, -100, 100, 100}, 4},  // hanging over the top-left corner
      {8, 6, {-100, -100, 100, 100}, 4},    // hanging over the bitmap's end: its rows end
      {INT32_MAX, INT32_MAX, {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, 0},
      {INT32_MIN, 0, {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, 0},
  };
  for (const Case& c : cases) {
    for (size_t i = 0; i < bitmap.size(); i += 4) std::memcpy(&bitmap[i], &kBackground, 4);
    blit(c.x, c.y, c.clip);
    EXPECT_EQ(changed(), c.changed) << c.x << "," << c.y;
  }
  // A row length the bytes do not fill even once: no row, nothing written.
  std::vector<uint8_t> small(12, 0);
  blit_premultiplied(small, 4, layer.view(), 0, 0, {0, 0, 4, 4});
  EXPECT_EQ(small, std::vector<uint8_t>(12, 0));
}

TEST(CompositeLayer, PutsTheSourceOverTheTarget) {
  auto target = make_pixmap(5, 3);
  auto source = make_pixmap(5, 3);
  test::fill_words(target, 0xFF204060u);
  put(source, 0, 0, 0xFF0000FFu);
  put(source, 1, 0, 0x80808080u);
  put(source, 2, 1, 0x80000000u);
  composite_layer(target.view(), source.view());
  EXPECT_EQ(word_at(target, 0, 0), 0xFF0000FFu);
  // 128 + 0x20 - round(0x20 x 128 / 255) = 128 + 16, and so on.
  EXPECT_EQ(word_at(target, 1, 0), 0xFF90A0B0u);
  EXPECT_EQ(word_at(target, 2, 1), 0xFF102030u);
  EXPECT_EQ(word_at(target, 4, 2), 0xFF204060u);

  // Limited to an area: the same pixel outside it is left alone.
  test::fill_words(target, 0xFF204060u);
  composite_layer(target.view(), source.view(), {1, 0, 5, 1});
  EXPECT_EQ(word_at(target, 0, 0), 0xFF204060u);
  EXPECT_EQ(word_at(target, 1, 0), 0xFF90A0B0u);
  EXPECT_EQ(word_at(target, 2, 1), 0xFF204060u);
}

}  // namespace
}  // namespace tessivo
