// The overlay marks: dimming, frames and handles, the width ring, the pill and the caret.
#include "draw/marks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "draw_test_util.h"
#include "test_png.h"

namespace tessivo {
namespace {

using test::make_pixmap;
using test::word_at;

constexpr uint32_t kOpaqueBlack = 0xFF000000u;

struct Dimming : ::testing::Test {
  Dimming() : frozen(make_pixmap(8, 6)), back(make_pixmap(8, 6)) {
    // Source bytes 255, 100, 0 and alpha 0 (screen grabs need not set it).
    const uint8_t pixel[4] = {255, 100, 0, 0};
    for (size_t i = 0; i < frozen.size_bytes(); i += 4) std::memcpy(frozen.data() + i, pixel, 4);
    test::fill_words(back, test::kSentinel);
  }
  bool dimmed(int x, int y) const { return word_at(back, x, y) == 0xFF002E77u; }
  bool copied(int x, int y) const { return word_at(back, x, y) == 0x000064FFu; }
  bool untouched(int x, int y) const { return word_at(back, x, y) == test::kSentinel; }

  Pixmap frozen;
  Pixmap back;
};

TEST_F(Dimming, DimsEverythingWithoutAClearRectangle) {
  draw_overlay_dim(back.view(), frozen.view(), std::nullopt, {0, 0, 8, 6});
  // 255 -> 119, 100 -> 46, 0 -> 0, alpha 255.
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 8; ++x) EXPECT_TRUE(dimmed(x, y)) << x << "," << y;
  }
}

TEST_F(Dimming, CopiesTheClearRectangleUnchanged) {
  draw_overlay_dim(back.view(), frozen.view(), IntRect{2, 1, 5, 4}, {1, 0, 7, 5});
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 8; ++x) {
      if (x < 1 || x >= 7 || y >= 5) {
        EXPECT_TRUE(untouched(x, y)) << x << "," << y;
      } else if (x >= 2 && x < 5 && y >= 1 && y < 4) {
        EXPECT_TRUE(copied(x, y)) << x << "," << y;
      } else {
        EXPECT_TRUE(dimmed(x, y)) << x << "," << y;
      }
    }
  }
}

TEST_F(Dimming, ClipsInsideOrOutsideTheClearRectangle) {
  draw_overlay_dim(back.view(), frozen.view(), IntRect{1, 1, 7, 5}, {2, 2, 4, 4});
  for (int y = 2; y < 4; ++y) {
    for (int x = 2; x < 4; ++x) EXPECT_TRUE(copied(x, y));
  }
  EXPECT_TRUE(untouched(1, 1));
  draw_overlay_dim(back.view(), frozen.view(), IntRect{0, 0, 2, 2}, {4, 3, 8, 6});
  for (int y = 3; y < 6; ++y) {
    for (int x = 4; x < 8; ++x) EXPECT_TRUE(dimmed(x, y));
  }
}

TEST(DimmingBytes, EveryByteValueAtEveryPlaceInARow) {
  // 67 pixels hold every byte value; rows are dimmed in whole groups of pixels and in the few
  // left over, and clips starting at each of the first four pixels shift both.
  constexpr int kWidth = 67;
  auto frozen = make_pixmap(kWidth, 1);
  for (size_t i = 0; i < frozen.size_bytes(); ++i) frozen.data()[i] = uint8_t(i * 7 + 3);
  for (int start = 0; start < 4; ++start) {
    auto back = make_pixmap(kWidth, 1);
    test::fill_words(back, test::kSentinel);
    draw_overlay_dim(back.view(), frozen.view(), std::nullopt, {start, 0, kWidth, 1});
    for (int x = 0; x < kWidth; ++x) {
      const uint8_t* s = frozen.data() + x * 4;
      const uint32_t expected = x < start ? test::kSentinel
                                          : 0xFF000000u | uint32_t(s[2] * 120 >> 8) << 16 |
                                                uint32_t(s[1] * 120 >> 8) << 8 |
                                                uint32_t(s[0] * 120 >> 8);
      EXPECT_EQ(word_at(back, x, 0), expected) << "start " << start << ", pixel " << x;
    }
  }
}

TEST_F(Dimming, KeepsToTheBuffers) {
  // A clip beyond the buffers is cut to them; buffers of different sizes are left alone.
  draw_overlay_dim(back.view(), frozen.view(), IntRect{-5, -5, 3, 100}, {-10, 4, 100, 100});
  for (int x = 0; x < 8; ++x) {
    EXPECT_TRUE(x < 3 ? copied(x, 4) : dimmed(x, 4)) << x;
    EXPECT_TRUE(untouched(x, 3));
  }
  auto other = make_pixmap(7, 6);
  test::fill_words(other, test::kSentinel);
  draw_overlay_dim(other.view(), frozen.view(), std::nullopt, {0, 0, 7, 6});
  EXPECT_EQ(word_at(other, 0, 0), test::kSentinel);
}

TEST(DimmingBands, AScreenWideClipDimmedOnSeveralCoresMatchesThePixelRule) {
  // Large enough to be split into bands of rows; the clear rectangle crosses the bands'
  // borders, and the clip leaves a margin that must stay untouched.
  constexpr int kWidth = 1920, kHeight = 300;
  auto frozen = make_pixmap(kWidth, kHeight);
  for (size_t i = 0; i < frozen.size_bytes(); ++i) frozen.data()[i] = uint8_t(i * 13 + i / 4099);
  auto back = make_pixmap(kWidth, kHeight);
  test::fill_words(back, test::kSentinel);
  const IntRect clip{3, 5, 1917, 297};
  const IntRect clear{100, 40, 1500, 260};
  draw_overlay_dim(back.view(), frozen.view(), clear, clip);
  int wrong = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const uint8_t* s = frozen.data() + (size_t(y) * kWidth + x) * 4;
      const uint32_t source =
          uint32_t(s[3]) << 24 | uint32_t(s[2]) << 16 | uint32_t(s[1]) << 8 | s[0];
      uint32_t expected = test::kSentinel;
      if (clip.contains(x, y)) {
        expected = clear.contains(x, y)
                       ? source
                       : 0xFF000000u | uint32_t(s[2] * 120 >> 8) << 16 |
                             uint32_t(s[1] * 120 >> 8) << 8 | uint32_t(s[0] * 120 >> 8);
      }
      if (word_at(back, x, y) != expected && ++wrong <= 5) {
        ADD_FAILURE() << "pixel " << x << "," << y;
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

// Marks drawn over an opaque black back buffer.
Pixmap black_back(int width, int height) {
  auto p = make_pixmap(width, height);
  test::fill_words(p, kOpaqueBlack);
  return p;
}

uint8_t grey(const Pixmap& p, int x, int y) { return p.pixel(x, y)[0]; }

TEST(SelectionFrame, CoversTheRingsJustOutside) {
  for (const int scale : {1, 2}) {
    auto back = black_back(80, 80);
    const IntRect sel{20, 20, 60, 60};
    draw_selection_frame(back.view(), sel, scale);
    // Along the middle of the top side, clear of the handles: c rings of white at alpha 235.
    for (int y = 10; y < 30; ++y) {
      const int x = 30;
      const bool ring = y >= sel.top - scale && y < sel.top;
      EXPECT_EQ(word_at(back, x, y), ring ? 0xFFEBEBEBu : kOpaqueBlack) << scale << ": " << y;
    }
  }
}

TEST(SelectionFrame, HasHandlesByTheFramesSize) {
  struct Case {
    IntRect sel;
    bool top_bottom_middles;
    bool side_middles;
  };
  const Case cases[] = {
      {{20, 20, 40, 40}, false, false},  // frame 21 x 21: four
      {{20, 20, 60, 40}, true, false},   // frame 41 x 21: six
      {{20, 20, 60, 60}, true, true},    // frame 41 x 41: eight
  };
  for (const Case& c : cases) {
    auto back = black_back(80, 80);
    draw_selection_frame(back.view(), c.sel, 1);
    const int mx = (c.sel.left + c.sel.right) / 2, my = (c.sel.top + c.sel.bottom) / 2;
    // A handle is white inside radius 4 around its centre, 2.5 px off the frame line.
    const auto handle = [&](int x, int y) { return grey(back, x, y) == 255; };
    EXPECT_TRUE(handle(c.sel.left - 1, c.sel.top - 3));
    EXPECT_TRUE(handle(c.sel.right, c.sel.bottom + 2));
    EXPECT_EQ(handle(mx, c.sel.top - 3), c.top_bottom_middles);
    EXPECT_EQ(handle(mx, c.sel.bottom + 2), c.top_bottom_middles);
    EXPECT_EQ(handle(c.sel.left - 3, my), c.side_middles);
    EXPECT_EQ(handle(c.sel.right + 2, my), c.side_middles);
  }
}

TEST(SelectionFrame, HandlesScaleAndCarryADarkRing) {
  auto back = make_pixmap(100, 100);
  test::fill_words(back, 0xFFFFFFFFu);
  draw_selection_frame(back.view(), {30, 30, 70, 70}, 2);
  // The top-left handle: centre (29, 29), radius 8, white; its ring, radii 7 to 9, black at
  // alpha 80 over white: 255 - 80 = 175 where it covers a pixel wholly, as in row 21.
  EXPECT_EQ(grey(back, 29, 24), 255);
  EXPECT_EQ(grey(back, 29, 21), 175);
  EXPECT_EQ(grey(back, 29, 18), 255);
  EXPECT_EQ(grey(back, 29 - 8, 29), 175);
}

TEST(Marks, PaintTogetherOverAFrozenScreen) {
  // A frozen "screen" of stripes, a selection on it, a snap frame, a badge, a ring and a caret,
  // in the editor's order; written out for a person to look at.
  auto frozen = make_pixmap(240, 160);
  for (int y = 0; y < 160; ++y) {
    for (int x = 0; x < 240; ++x) {
      uint8_t* p = frozen.view().pixel(x, y);
      p[0] = uint8_t(120 + (x / 8 % 2) * 100);
      p[1] = uint8_t(180 - y / 2);
      p[2] = uint8_t(60 + y);
      p[3] = 255;
    }
  }
  auto back = make_pixmap(240, 160);
  const IntRect selection{40, 30, 150, 110};
  draw_overlay_dim(back.view(), frozen.view(), selection, {0, 0, 240, 160});
  draw_snap_frame(back.view(), {170, 20, 230, 70}, 1);
  draw_caret(back.view(), {60, 50, 62, 70}, 0xFF3539E5u);
  draw_selection_frame(back.view(), selection, 1);
  fill_pill(back.view(), {40, 116, 104, 136});
  draw_width_preview(back.view(), 200, 120, 24);
  test::write_png("overlay-marks.png", back.view());
  EXPECT_EQ(std::memcmp(back.pixel(100, 80), frozen.pixel(100, 80), 4), 0);  // clear inside
  EXPECT_EQ(word_at(back, 170, 40), 0xFF2F6FEBu);                            // snap frame
  EXPECT_EQ(word_at(back, 61, 60), 0xFFE53935u);  // the caret: bytes 35 39 E5 FF
}

TEST(SnapFrame, LiesJustInsideTheWindow) {
  struct Case {
    double scale;
    int width;
  };
  for (const Case c : {Case{1, 2}, Case{1.5, 3}, Case{0.5, 2}}) {
    auto back = black_back(60, 60);
    draw_snap_frame(back.view(), {10, 10, 50, 40}, c.scale);
    for (int x = 0; x < 60; ++x) {
      const bool frame = x >= 10 && x < 50 && (x < 10 + c.width || x >= 50 - c.width);
      // Accent (47, 111, 235) as bytes blue, green, red, alpha.
      EXPECT_EQ(word_at(back, x, 25), frame ? 0xFF2F6FEBu : kOpaqueBlack) << c.scale << ": " << x;
    }
  }
}

TEST(WidthPreview, NeverShrinksBelowRadiusOneAndAHalf) {
  auto one = make_pixmap(20, 20);
  auto three = make_pixmap(20, 20);
  draw_width_preview(one.view(), 10, 10, 1);
  draw_width_preview(three.view(), 10, 10, 3);
  EXPECT_EQ(std::memcmp(one.data(), three.data(), one.size_bytes()), 0);
  // The dark ring reaches radius 3; beyond, nothing.
  EXPECT_GT(one.pixel(12, 10)[3], 0);
  EXPECT_EQ(word_at(one, 14, 10), 0u);
  auto nan = make_pixmap(20, 20);
  draw_width_preview(nan.view(), 10, 10, NAN);
  EXPECT_EQ(test::covered_area(nan), 0);
}

TEST(WidthPreview, IsWhiteOverDark) {
  auto back = make_pixmap(60, 60);
  test::fill_words(back, 0xFF808080u);
  draw_width_preview(back.view(), 30, 30, 40);
  // At the top, the white ring (radii 19.25 to 20.75) covers 3/4 of row 10 over the dark one.
  const uint8_t* top = back.pixel(30, 10);
  EXPECT_GT(top[0], 200);
  // Just outside the white ring, inside the dark one: darker than the background.
  EXPECT_LT(back.pixel(30, 8)[0], 0x80);
  EXPECT_EQ(word_at(back, 30, 30), 0xFF808080u);
}

TEST(Pill, HasFullyRoundEnds) {
  auto p = make_pixmap(80, 30);
  fill_pill(p.view(), {5, 5, 65, 25});
  // 20 px high: radius 10, so the ends are half discs: area 40 x 20 + pi 10^2.
  EXPECT_NEAR(test::covered_area(p) * 255 / 232, 40 * 20 + std::numbers::pi * 100,
              kFlatness * 2 * std::numbers::pi * 10 + 2);
  // (28, 28, 28) at alpha 232, premultiplied: 25.
  EXPECT_EQ(word_at(p, 35, 15), 0xE8191919u);
  EXPECT_EQ(word_at(p, 5, 5), 0u);            // the corner is cut away
  EXPECT_EQ(word_at(p, 15, 5), 0xE8191919u);  // where the straight top begins
  fill_pill(p.view(), {10, 10, 10, 20});      // no width: nothing
}

TEST(Caret, FillsItsRectangleOpaque) {
  auto p = make_pixmap(10, 10);
  // Blue at alpha 0x80 in the colour word: the caret is opaque blue.
  draw_caret(p.view(), {3, 2, 5, 8}, 0x80FF0000u);
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 10; ++x) {
      const bool inside = x >= 3 && x < 5 && y >= 2 && y < 8;
      EXPECT_EQ(word_at(p, x, y), inside ? 0xFF0000FFu : 0u) << x << "," << y;
    }
  }
}

}  // namespace
}  // namespace tessivo
