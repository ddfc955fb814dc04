// Every kind of shape on pixmaps, and the marker of the selected shape.
#include "draw/shapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

#include "draw/ui_colours.h"
#include "draw_test_util.h"
#include "shape_fixtures.h"

namespace tessivo {
namespace {

using test::alpha_at;
using test::make_pixmap;
using test::word_at;

constexpr Rgba kRed{229, 57, 53, 255};
constexpr uint32_t kAccentWord = 0xFF2F6FEBu;  // 47, 111, 235 as B G R A bytes
constexpr uint32_t kWhiteWord = 0xFFFFFFFFu;

Shape shape(Geometry geometry, float width, Rgba colour = kRed) {
  return {std::move(geometry), colour, width};
}

// The pixels whose alpha is at least `threshold`; empty when there are none.
IntRect alpha_extent(const Pixmap& p, int threshold = 1) {
  IntRect r{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (int y = 0; y < p.height(); ++y) {
    for (int x = 0; x < p.width(); ++x) {
      if (alpha_at(p, x, y) < threshold) continue;
      r = {std::min(r.left, x), std::min(r.top, y), std::max(r.right, x + 1),
           std::max(r.bottom, y + 1)};
    }
  }
  return r.is_empty() ? IntRect{} : r;
}

Pixmap drawn(const Shape& s, int w = 120, int h = 120, const Transform& t = {}) {
  auto p = make_pixmap(w, h);
  draw_shape(p.view(), s, t);
  return p;
}

bool same_pixels(const Pixmap& a, const Pixmap& b) {
  return a.size_bytes() == b.size_bytes() && std::memcmp(a.data(), b.data(), a.size_bytes()) == 0;
}

// ---------------------------------------------------------------------------------------------
// Every pixel a shape touches lies inside its bounds, and nothing beyond the pixmap is written.

// A pixmap borrowed from the middle of a larger buffer whose border holds a sentinel.
class Guarded {
 public:
  static constexpr int kGuard = 5;

  Guarded(int width, int height)
      : width_(width),
        height_(height),
        full_(width + 2 * kGuard),
        bytes_(size_t(full_) * (height + 2 * kGuard) * 4) {
    view_ = *PixmapView::borrow(bytes_.data() + (size_t(kGuard) * full_ + kGuard) * 4, width,
                                height, ptrdiff_t(full_) * 4);
  }

  PixmapView view() const { return view_; }

  void reset() {
    for (size_t i = 0; i < bytes_.size(); i += 4) std::memcpy(&bytes_[i], &test::kSentinel, 4);
    view_.clear();
  }
  bool guard_intact() const {
    for (int y = 0; y < height_ + 2 * kGuard; ++y) {
      for (int x = 0; x < full_; ++x) {
        const bool inside =
            x >= kGuard && x < kGuard + width_ && y >= kGuard && y < kGuard + height_;
        if (!inside && word(x, y) != test::kSentinel) return false;
      }
    }
    return true;
  }
  // The pixels of the pixmap that are no longer transparent.
  IntRect touched() const {
    IntRect r{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (int y = 0; y < height_; ++y) {
      for (int x = 0; x < width_; ++x) {
        if (word(x + kGuard, y + kGuard) == 0) continue;
        r = {std::min(r.left, x), std::min(r.top, y), std::max(r.right, x + 1),
             std::max(r.bottom, y + 1)};
      }
    }
    return r.is_empty() ? IntRect{} : r;
  }

 private:
  uint32_t word(int x, int y) const {
    uint32_t w;
    std::memcpy(&w, &bytes_[(size_t(y) * full_ + x) * 4], 4);
    return w;
  }

  int width_, height_, full_;
  std::vector<uint8_t> bytes_;
  PixmapView view_;
};

class RandomShapes {
 public:
  explicit RandomShapes(uint32_t seed) : rng_(seed) {}

  double in(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng_); }
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

  // Mostly in and around the pixmap; now and then a value the rasteriser refuses.
  float coordinate() {
    if (pick(60) == 0) {
      const float odd[] = {std::numeric_limits<float>::quiet_NaN(),
                           std::numeric_limits<float>::infinity(), -1e30f, 1e30f};
      return odd[pick(4)];
    }
    return float(in(-80, 280));
  }
  float width() {
    switch (pick(3)) {
      case 0:
        return float(in(0.3, 3));
      case 1:
        return float(in(3, 20));
      default:
        return float(in(20, 150));
    }
  }
  Rgba colour() {
    return {uint8_t(pick(256)), uint8_t(pick(256)), uint8_t(pick(256)), uint8_t(1 + pick(255))};
  }

  Shape next() {
    const float x1 = coordinate(), y1 = coordinate();
    // Often short: arrows under their head's length, rectangles of a few pixels.
    const double reach = pick(2) ? 12 : 200;
    const float x2 = pick(8) ? float(x1 + in(-reach, reach)) : x1;
    const float y2 = pick(8) ? float(y1 + in(-reach, reach)) : y1;
    switch (pick(7)) {
      case 0:
        return {freehand(x1, y1), colour(), width()};
      case 1:
        return {Line{x1, y1, x2, y2}, colour(), width()};
      case 2:
        return {Arrow{x1, y1, x2, y2}, colour(), width()};
      case 3:
        return {Rectangle{x1, y1, x2, y2}, colour(), width()};
      case 4:
        return {FilledRectangle{x1, y1, x2, y2}, colour(), width()};
      case 5:
        return {Ellipse{x1, y1, float(in(0, 90)), float(in(0, 90)), float(in(-7, 7))}, colour(),
                width()};
      default:
        return text();
    }
  }

 private:
  Freehand freehand(float x, float y) {
    std::vector<ShapePoint> points{{x, y}};
    const int n = pick(4) == 0 ? pick(3) : pick(40);
    const bool still = pick(6) == 0;  // a press that never moved, maybe with repeated points
    for (int i = 0; i < n; ++i) {
      if (!still) {
        x = float(x + in(-25, 25));
        y = float(y + in(-25, 25));
      }
      points.push_back({x, y});
    }
    return Freehand(std::move(points));
  }

  // Masks with coverage anywhere, edges included, and fonts whose shadow outgrows the margin.
  Shape text() {
    const uint32_t w = 1 + uint32_t(pick(40));
    const uint32_t h = 1 + uint32_t(pick(30));
    std::vector<uint8_t> mask(size_t(w) * h, 0);
    for (auto& c : mask) c = pick(3) == 0 ? uint8_t(pick(256)) : 0;
    return {Text("x", std::move(mask), w, h, int32_t(in(-60, 220)), int32_t(in(-60, 160)),
                 float(in(4, 120))),
            colour(), width()};
  }

  std::mt19937 rng_;
};

Transform random_transform(RandomShapes& r) {
  const double scales[] = {0.5, 0.75, 1, 1, 1, 1.25, 1.5, 2, 3};
  const double s = scales[r.pick(9)];
  Transform t = Transform::scale(s, r.pick(5) == 0 ? s * r.in(0.6, 1.4) : s);
  if (r.pick(6) == 0) t = Transform::rotate(r.in(-3, 3)).then(t);
  return t.then(Transform::translate(r.in(-40, 40), r.in(-40, 40)));
}

// Where the bounds land under the transform; a label only moves by the rounded translation.
IntRect expected_area(const Shape& s, const Transform& t) {
  const IntRect b = s.bounds();
  if (std::holds_alternative<Text>(s.geometry)) {
    const auto tx = int64_t(std::round(t.tx));
    const auto ty = int64_t(std::round(t.ty));
    const auto clamp = [](int64_t v) {
      return int32_t(std::clamp<int64_t>(v, -1'000'000, 1'000'000));
    };
    return {clamp(b.left + tx), clamp(b.top + ty), clamp(b.right + tx), clamp(b.bottom + ty)};
  }
  double left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY;
  for (const auto& [x, y] :
       {std::pair{b.left, b.top}, {b.right, b.top}, {b.left, b.bottom}, {b.right, b.bottom}}) {
    const PointF p = t.apply({double(x), double(y)});
    left = std::min(left, p.x);
    top = std::min(top, p.y);
    right = std::max(right, p.x);
    bottom = std::max(bottom, p.y);
  }
  const auto clamp = [](double v) { return int32_t(std::clamp(v, -1e6, 1e6)); };
  return {clamp(std::floor(left)), clamp(std::floor(top)), clamp(std::ceil(right)),
          clamp(std::ceil(bottom))};
}

bool inside(const IntRect& inner, const IntRect& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

TEST(ShapeDrawing, PaintsOnlyInsideTheBoundsAndThePixmap) {
  Guarded pixmap(200, 150);
  Painter painter(pixmap.view());
  RandomShapes random(20240611);
  int visible = 0;
  for (int i = 0; i < 6000; ++i) {
    const Shape s = random.next();
    const Transform t = random_transform(random);
    pixmap.reset();
    draw_shape(painter, s, t);
    ASSERT_TRUE(pixmap.guard_intact()) << "shape " << i << " kind " << s.geometry.index();
    const IntRect touched = pixmap.touched();
    if (touched.is_empty()) continue;
    ++visible;
    const IntRect area = expected_area(s, t);
    ASSERT_TRUE(inside(touched, area))
        << "shape " << i << " kind " << s.geometry.index() << " width " << s.width << ": touched "
        << touched.left << "," << touched.top << "-" << touched.right << "," << touched.bottom
        << " outside " << area.left << "," << area.top << "-" << area.right << "," << area.bottom;
  }
  EXPECT_GT(visible, 2000);  // many shapes reach the pixmap
}

// ---------------------------------------------------------------------------------------------

TEST(ArrowDrawing, ALongArrowHasAHeadOfThreeAndAHalfWidths) {
  // Width 8: head 28 long, half width 15.4, outline 3.2 wide; the shaft ends at 110 - 16.8.
  const Pixmap p = drawn(shape(Arrow{10, 50, 110, 50}, 8));
  // The base of the head at x = 82 with its outline from 80.4.
  EXPECT_EQ(alpha_at(p, 79, 40), 0);
  EXPECT_GT(alpha_at(p, 80, 40), 100);
  EXPECT_LT(alpha_at(p, 80, 40), 200);
  EXPECT_EQ(alpha_at(p, 81, 40), 255);
  // Just behind the base the head spans 50 +- (14.6 + 1.8).
  EXPECT_EQ(alpha_at(p, 83, 34), 255);
  EXPECT_EQ(alpha_at(p, 83, 65), 255);
  EXPECT_EQ(alpha_at(p, 83, 32), 0);
  EXPECT_EQ(alpha_at(p, 83, 67), 0);
  // The tip, rounded by the outline, reaches 1.6 beyond it.
  EXPECT_GT(alpha_at(p, 111, 50), 0);
  EXPECT_EQ(alpha_at(p, 112, 50), 0);
  // The shaft: 8 wide with a round cap at the tail.
  for (int y = 46; y < 54; ++y) EXPECT_EQ(alpha_at(p, 50, y), 255) << y;
  EXPECT_EQ(alpha_at(p, 50, 45), 0);
  EXPECT_EQ(alpha_at(p, 50, 54), 0);
  EXPECT_EQ(alpha_at(p, 7, 50), 255);
  EXPECT_EQ(alpha_at(p, 5, 50), 0);
}

TEST(ArrowDrawing, AShortArrowIsAllHead) {
  // Length 10, width 2: the head is the whole arrow, half width 5.5, outline 1 wide.
  const Pixmap p = drawn(shape(Arrow{20, 30, 30, 30}, 2));
  // The base lies at the tail: half of column 19, nothing before it.
  EXPECT_EQ(alpha_at(p, 18, 27), 0);
  EXPECT_NEAR(alpha_at(p, 19, 27), 128, 2);
  EXPECT_EQ(alpha_at(p, 20, 27), 255);
  // Column 20 spans 30 +- (5.2 + 0.6).
  EXPECT_EQ(alpha_at(p, 20, 25), 255);
  EXPECT_EQ(alpha_at(p, 20, 34), 255);
  EXPECT_EQ(alpha_at(p, 20, 23), 0);
  EXPECT_EQ(alpha_at(p, 20, 36), 0);
  EXPECT_GT(alpha_at(p, 30, 30), 0);
  EXPECT_EQ(alpha_at(p, 31, 30), 0);
}

TEST(ArrowDrawing, AnArrowUnderHalfAPixelDrawsNothing) {
  EXPECT_TRUE(alpha_extent(drawn(shape(Arrow{20, 20, 20.3f, 20.3f}, 4))).is_empty());
  EXPECT_TRUE(alpha_extent(drawn(shape(Arrow{20, 20, 20, 20}, 4))).is_empty());
  EXPECT_FALSE(alpha_extent(drawn(shape(Arrow{20, 20, 20.5f, 20}, 4))).is_empty());
}

TEST(FreehandDrawing, AStrokeThatNeverMovedIsADot) {
  const Pixmap dot = drawn(shape(Freehand({{20.5f, 20.5f}}), 10));
  EXPECT_NEAR(test::covered_area(dot), std::numbers::pi * 25, 0.5);
  EXPECT_EQ(alpha_extent(dot), (IntRect{15, 15, 26, 26}));
  EXPECT_EQ(word_at(dot, 20, 20), 0xFFE53935u);
  // Repeated points at the same place are the same dot.
  EXPECT_TRUE(same_pixels(
      dot, drawn(shape(Freehand({{20.5f, 20.5f}, {20.5f, 20.5f}, {20.5f, 20.5f}}), 10))));
}

TEST(FreehandDrawing, CurvesRunThroughTheMidpoints) {
  // Two points are a straight line.
  EXPECT_TRUE(same_pixels(drawn(shape(Freehand({{10, 10}, {90, 60}}), 3)),
                          drawn(shape(Line{10, 10, 90, 60}, 3))));
  // Three: a curve from p0 with the control p1 to the midpoint of p1 and p2, then a line. The
  // curve passes (45, 25) and stays away from the control point.
  const Pixmap p = drawn(shape(Freehand({{10, 50}, {50, 10}, {90, 50}}), 2));
  EXPECT_GT(alpha_at(p, 45, 24) + alpha_at(p, 45, 25), 200);
  EXPECT_EQ(alpha_at(p, 50, 10), 0);
  EXPECT_EQ(alpha_at(p, 50, 14), 0);
  EXPECT_GT(alpha_at(p, 80, 39) + alpha_at(p, 80, 40), 200);  // the final line
}

TEST(RectangleDrawing, AFilledRectangleWithWholeEdgesIsExact) {
  for (const auto& r :
       {FilledRectangle{3, 2, 12, 7}, FilledRectangle{12, 7, 3, 2}, FilledRectangle{3, 7, 12, 2}}) {
    const Pixmap p = drawn(shape(r, 30), 16, 10);
    for (int y = 0; y < 10; ++y) {
      for (int x = 0; x < 16; ++x) {
        const bool in = x >= 3 && x < 12 && y >= 2 && y < 7;
        EXPECT_EQ(word_at(p, x, y), in ? 0xFFE53935u : 0u) << x << "," << y;
      }
    }
  }
}

TEST(RectangleDrawing, OutlinesHaveRoundCornersAndNeedArea) {
  const Pixmap p = drawn(shape(Rectangle{60, 50, 20, 20}, 10));
  // Along the edges the stroke is 10 wide about the line, the inside left empty.
  EXPECT_EQ(alpha_extent(p), (IntRect{15, 15, 65, 55}));
  EXPECT_EQ(alpha_at(p, 40, 15), 255);
  EXPECT_EQ(alpha_at(p, 40, 35), 0);
  // The corner is round: the outer corner pixel stays clear.
  EXPECT_EQ(alpha_at(p, 15, 15), 0);
  // A rectangle without area is refused.
  EXPECT_TRUE(alpha_extent(drawn(shape(Rectangle{20, 20, 20, 80}, 10))).is_empty());
}

TEST(EllipseDrawing, TheAngleTurnsTheFirstAxis) {
  struct Case {
    float angle;
    IntRect extent;
  };
  const Case cases[] = {
      {0, {19, 49, 101, 71}},
      {float(std::numbers::pi / 2), {49, 19, 71, 101}},
      {float(-std::numbers::pi), {19, 49, 101, 71}},
  };
  for (const Case& c : cases) {
    // a = 40 along the angle, b = 10 across, stroke 2: each extent reaches one more pixel.
    EXPECT_EQ(alpha_extent(drawn(shape(Ellipse{60, 60, 40, 10, c.angle}, 2))), c.extent) << c.angle;
  }
  // At 45 degrees the half extent is sqrt((40^2 + 10^2) / 2) + 1 = 30.2 on both axes.
  const IntRect tilted =
      alpha_extent(drawn(shape(Ellipse{60, 60, 40, 10, float(std::numbers::pi / 4)}, 2)));
  EXPECT_EQ(tilted, (IntRect{29, 29, 91, 91}));
}

// ---------------------------------------------------------------------------------------------
// Text: the soft shadow, offset downward, under the mask.

// A label whose mask holds a 16 x 16 block of full coverage at the text tool's margin.
Shape block_label(float font_size, Rgba colour, int32_t x, int32_t y) {
  const int m = 2 * text_shadow_radius(font_size) + text_shadow_offset(font_size) + 1;
  const uint32_t side = uint32_t(16 + 2 * m);
  std::vector<uint8_t> mask(size_t(side) * side, 0);
  for (int row = m; row < m + 16; ++row) std::fill_n(mask.begin() + row * side + m, 16, 255);
  return {Text("block", std::move(mask), side, side, x, y, font_size), colour, 4};
}

TEST(TextDrawing, TheShadowFollowsTheFontSize) {
  struct Case {
    float font_size;  // 20: width 4 at scale 1; 30: the same at scale 1.5
    Rgba colour;
    Transform transform;
    int radius, offset;
    uint32_t full_shadow;  // the shadow's word where it is full
  };
  const Case cases[] = {
      {20, {0, 0, 0, 255}, {}, 2, 1, 0x6E6E6E6Eu},  // dark text: white shadow, 110
      {30, {0, 0, 0, 255}, {}, 3, 2, 0x6E6E6E6Eu},
      {24, {255, 235, 59, 255}, {}, 2, 1, 0x82000000u},  // light text: black shadow, 130
      {20, {229, 57, 53, 255}, Transform::translate(2.5, -1.5), 2, 1, 0x82000000u},
      {7, {255, 255, 255, 255}, {}, 1, 1, 0x82000000u},  // never below 1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.font_size);
    EXPECT_EQ(text_shadow_radius(c.font_size), c.radius);
    EXPECT_EQ(text_shadow_offset(c.font_size), c.offset);
    // Where the label lands: the translation rounded half away from zero.
    const int x = 10 + int(std::round(c.transform.tx));
    const int y = 12 + int(std::round(c.transform.ty));
    const int m = 2 * c.radius + c.offset + 1;
    // The text itself invisible (alpha 0), so that only the shadow shows.
    const Pixmap shadow =
        drawn(block_label(c.font_size, c.colour.with_alpha(0), 10, 12), 70, 70, c.transform);
    const int bx = x + m;
    const int by = y + m;
    const int spread = 2 * c.radius;
    EXPECT_EQ(alpha_extent(shadow), (IntRect{bx - spread, by - spread + c.offset, bx + 16 + spread,
                                             by + 16 + spread + c.offset}));
    EXPECT_EQ(word_at(shadow, bx + 8, by + 8 + c.offset), c.full_shadow);
    // The text over it: its own colour where the block is.
    const Pixmap both = drawn(block_label(c.font_size, c.colour, 10, 12), 70, 70, c.transform);
    EXPECT_EQ(word_at(both, bx, by),
              c.colour.b | uint32_t{c.colour.g} << 8 | uint32_t{c.colour.r} << 16 | 0xFF000000u);
    EXPECT_EQ(word_at(both, bx + 15, by + 15), word_at(both, bx, by));
  }
}

TEST(TextDrawing, TheShadowStaysInsideTheMask) {
  // Coverage on the mask's last row (font 40: radius 3, offset 2): the shadow blurred 6 rows
  // up and shifted 2 down is cut at the mask's bottom edge instead of painting past it.
  std::vector<uint8_t> mask(20 * 10, 0);
  std::fill(mask.end() - 20, mask.end(), 255);
  const Shape label{Text("_", std::move(mask), 20, 10, 5, 5, 40), {0, 0, 0, 255}, 4};
  const Pixmap p = drawn(label, 40, 40);
  EXPECT_EQ(alpha_extent(p), (IntRect{5, 10, 25, 15}));
  EXPECT_EQ(label.bounds(), (IntRect{5, 5, 25, 15}));
}

TEST(TextDrawing, AnEmptyMaskDrawsNothing) {
  const Shape label{Text("", {}, 0, 0, 5, 5, 20), {0, 0, 0, 255}, 4};
  EXPECT_TRUE(alpha_extent(drawn(label, 20, 20)).is_empty());
}

// ---------------------------------------------------------------------------------------------
// The marker of the selected shape.

TEST(ShapeSelection, ShapesWithoutHandlesGetADashedFrame) {
  // Bounds (17, 17, 64, 44); at scale 2 the frame is 2 wide on whole pixels, dashes 8 on, 6 off
  // from the top-left corner (18, 18).
  const Shape stroke = shape(Freehand({{20, 20}, {60, 40}}), 2);
  ASSERT_EQ(stroke.bounds(), (IntRect{17, 17, 64, 44}));
  auto back = make_pixmap(80, 60);
  draw_shape_selection(back.view(), stroke, 2);
  for (int y = 17; y < 19; ++y) {
    for (int x = 17; x < 60; ++x) {
      const bool on = x >= 18 && (x - 18) % 14 < 8;
      EXPECT_EQ(word_at(back, x, y), on ? kAccentWord : 0u) << x << "," << y;
    }
  }
  EXPECT_EQ(alpha_extent(back), stroke.bounds());
  EXPECT_EQ(alpha_at(back, 40, 30), 0);  // the shape itself is not drawn

  // At scale 1: 1 wide on the half-pixel line, dashes 4 on, 3 off.
  auto thin = make_pixmap(80, 60);
  draw_shape_selection(thin.view(), stroke, 1);
  const int pattern[7] = {128, 255, 255, 255, 128, 0, 0};
  // (The corner pixel also takes the end of the last dash up the left edge.)
  for (int x = 18; x < 59; ++x) EXPECT_EQ(alpha_at(thin, x, 17), pattern[(x - 17) % 7]) << x;
  EXPECT_EQ(alpha_at(thin, 30, 18), 0);
}

TEST(ShapeSelection, LinesArrowsAndRectanglesGetRoundHandles) {
  struct Case {
    Shape shape;
    std::vector<std::pair<int, int>> handles;
  };
  const Case cases[] = {
      {shape(Line{20, 20, 60, 40}, 4), {{20, 20}, {60, 40}}},
      {shape(Arrow{60, 40, 20, 20}, 4), {{60, 40}, {20, 20}}},
      {shape(Rectangle{20, 20, 60, 40}, 4), {{20, 20}, {60, 20}, {60, 40}, {20, 40}}},
      {shape(FilledRectangle{60, 40, 20, 20}, 4), {{20, 20}, {60, 20}, {60, 40}, {20, 40}}},
  };
  for (const double scale : {1.0, 2.0}) {
    for (const Case& c : cases) {
      auto back = make_pixmap(80, 60);
      draw_shape_selection(back.view(), c.shape, scale);
      const int ring = int(4.5 * scale);  // inside the ring from 3.75 s to 5.25 s
      for (const auto& [hx, hy] : c.handles) {
        EXPECT_EQ(word_at(back, hx, hy), kWhiteWord);
        EXPECT_EQ(word_at(back, hx - 1, hy - 1), kWhiteWord);
        EXPECT_EQ(word_at(back, hx + ring, hy), kAccentWord) << scale;
        EXPECT_EQ(word_at(back, hx, hy - ring - 1), kAccentWord) << scale;
        EXPECT_EQ(alpha_at(back, hx + int(6 * scale), hy), 0) << scale;
      }
      EXPECT_EQ(alpha_at(back, 40, 30), 0);  // nothing between the handles
    }
  }
}

}  // namespace
}  // namespace tessivo
