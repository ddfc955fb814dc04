// Coverage masks: the shadow's box blur and the blend of a mask onto a pixmap.
#include "draw/glyph_mask.h"

#include <gtest/gtest.h>

#include <vector>

#include "draw_test_util.h"

namespace tessivo {
namespace {

using test::make_pixmap;
using test::word_at;

TEST(BoxBlurPass, AveragesTheWindowWithZeroBeyondTheEdges) {
  struct Case {
    std::vector<uint8_t> in;
    uint32_t width, height, radius;
    bool horizontal;
    std::vector<uint8_t> out;
  };
  const Case cases[] = {
      // 255 / 3 = 85 in the three places the window reaches.
      {{0, 0, 255, 0, 0}, 5, 1, 1, true, {0, 85, 85, 85, 0}},
      // At the edge the missing samples count as 0.
      {{255, 0, 0}, 3, 1, 1, true, {85, 85, 0}},
      // The fraction is dropped: (10 + 10 + 11) / 3 = 10.33.
      {{10, 10, 11, 200}, 4, 1, 1, true, {6, 10, 73, 70}},
      // Radius 2 on a column of a 2 x 5 mask: each column alone.
      {{255, 0, 0, 0, 0, 0, 0, 0, 0, 100}, 2, 5, 2, false, {51, 0, 51, 0, 51, 20, 0, 20, 0, 20}},
      // Radius 0 keeps the mask.
      {{1, 2, 3, 4}, 2, 2, 0, false, {1, 2, 3, 4}},
      // A window wider than the mask sums all of it.
      {{30, 30}, 2, 1, 5, true, {5, 5}},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> before = c.in;
    EXPECT_EQ(box_blur_pass(c.in, c.width, c.height, c.radius, c.horizontal), c.out);
    EXPECT_EQ(c.in, before);  // the input is left alone
  }
}

TEST(BoxBlurPass, ToleratesAMaskShorterThanItsSize) {
  const std::vector<uint8_t> m{90, 90, 90, 90, 90};  // 2 x 3 claimed, 5 bytes held
  const auto out = box_blur_pass(m, 2, 3, 1, false);
  ASSERT_EQ(out.size(), m.size());
  EXPECT_EQ(out[0], 60);  // rows 0 and 1 of the two whole rows
  EXPECT_EQ(out[4], 0);   // the part row is not read
  EXPECT_TRUE(box_blur_pass(m, 0, 3, 1, true) == std::vector<uint8_t>(5, 0));
}

struct Blend : ::testing::Test {
  Blend() : p(make_pixmap(6, 4)) { test::fill_words(p, test::kSentinel); }
  Pixmap p;
};

TEST_F(Blend, FollowsTheIntegerSteps) {
  struct Case {
    uint32_t old;  // premultiplied B G R A word
    uint8_t coverage;
    Rgba colour;
    uint32_t expected;
  };
  const Case cases[] = {
      // Full coverage of an opaque colour writes it exactly (blue in the first byte).
      {0x00000000u, 255, {200, 100, 50, 255}, 0xFFC86432u},
      {0xFF102030u, 255, {200, 100, 50, 255}, 0xFFC86432u},
      // Half coverage of white: a = 128; over transparent 128s, over opaque black alpha 255.
      {0x00000000u, 128, {255, 255, 255, 255}, 0x80808080u},
      {0xFF000000u, 128, {255, 255, 255, 255}, 0xFF808080u},
      // The colour's alpha scales the coverage: a = 255 x 110 / 255 = 110.
      {0x00000000u, 255, {255, 255, 255, 110}, 0x6E6E6E6Eu},
      // a = 200 x 130 / 255 = 101; black over opaque white keeps (255 x 154 + 127) / 255 = 154.
      {0xFFFFFFFFu, 200, {0, 0, 0, 130}, 0xFF9A9A9Au},
  };
  for (const Case& c : cases) {
    test::fill_words(p, c.old);
    const uint8_t mask[1] = {c.coverage};
    blend_glyph_mask(p.view(), 2, 1, 1, mask, c.colour);
    EXPECT_EQ(word_at(p, 2, 1), c.expected) << int(c.coverage);
    EXPECT_EQ(word_at(p, 3, 1), c.old);
  }
}

TEST_F(Blend, SkipsZeroCoverageAndPixelsBeyondThePixmap) {
  // A 3 x 2 mask placed so that it hangs over every edge in turn.
  const std::vector<uint8_t> mask{255, 0, 255, 255, 255, 0};
  const Rgba red{255, 0, 0, 255};
  struct Case {
    int32_t x, y;
    int drawn;  // pixels that change
  };
  const Case cases[] = {{0, 0, 4}, {-1, 0, 2}, {-2, -1, 0}, {4, 3, 1},         {5, 2, 2},
                        {6, 0, 0}, {0, 4, 0},  {-3, 0, 0},  {INT32_MAX, 0, 0}, {0, INT32_MIN, 0}};
  for (const Case& c : cases) {
    test::fill_words(p, test::kSentinel);
    blend_glyph_mask(p.view(), c.x, c.y, 3, mask, red);
    int changed = 0;
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 6; ++x) {
        if (word_at(p, x, y) == test::kSentinel) continue;
        ++changed;
        EXPECT_EQ(word_at(p, x, y), 0xFFFF0000u);
        const int64_t col = int64_t{x} - c.x;
        const int64_t row = int64_t{y} - c.y;
        ASSERT_TRUE(col >= 0 && col < 3 && row >= 0 && row < 2);
        EXPECT_EQ(mask[size_t(row * 3 + col)], 255);
      }
    }
    EXPECT_EQ(changed, c.drawn) << c.x << "," << c.y;
  }
}

TEST_F(Blend, AnEmptyMaskDrawsNothing) {
  blend_glyph_mask(p.view(), 0, 0, 3, {}, {0, 0, 0, 255});
  blend_glyph_mask(p.view(), 0, 0, 0, std::vector<uint8_t>(4, 255), {0, 0, 0, 255});
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 6; ++x) EXPECT_EQ(word_at(p, x, y), test::kSentinel);
  }
}

}  // namespace
}  // namespace tessivo
