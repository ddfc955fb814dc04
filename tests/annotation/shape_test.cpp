#include "annotation/shape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace tessivo {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr ShapeColour kRed{229, 57, 53, 255};

Shape shape(Geometry geometry, float width = 4) { return {std::move(geometry), kRed, width}; }

Text label(int32_t x, int32_t y, uint32_t w, uint32_t h) {
  return Text("Hi", std::vector<uint8_t>(std::size_t{w} * h, 200), w, h, x, y, 20);
}

TEST(ShapeStart, EachToolBeginsItsShape) {
  struct Case {
    Tool tool;
    std::optional<Geometry> geometry;  // none: no stroke
    uint8_t alpha;
    float width;
  };
  const Case cases[] = {
      {Tool::Pencil, Freehand({{3, 4}}), 255, 4},
      {Tool::MagicPencil, Freehand({{3, 4}}), 255, 4},
      {Tool::Brush, Freehand({{3, 4}}), 110, 12},
      {Tool::Line, Line{3, 4, 3, 4}, 255, 4},
      {Tool::Arrow, Arrow{3, 4, 3, 4}, 255, 4},
      {Tool::Rectangle, Rectangle{3, 4, 3, 4}, 255, 4},
      {Tool::FilledRectangle, FilledRectangle{3, 4, 3, 4}, 255, 4},
      {Tool::Text, std::nullopt, 0, 0},
      {Tool::None, std::nullopt, 0, 0},
  };
  for (const Case& c : cases) {
    const auto stroke = Shape::start(c.tool, 3, 4, kRed, 4);
    SCOPED_TRACE(static_cast<int>(c.tool));
    ASSERT_EQ(stroke.has_value(), c.geometry.has_value());
    if (!stroke) continue;
    EXPECT_EQ(stroke->shape.geometry, *c.geometry);
    EXPECT_EQ(stroke->shape.colour, (ShapeColour{229, 57, 53, c.alpha}));
    EXPECT_EQ(stroke->shape.width, c.width);
    EXPECT_EQ(stroke->start, (ShapePoint{3, 4}));
    EXPECT_EQ(stroke->tool, c.tool);
  }
}

TEST(ShapeBounds, PadsForCapsAndArrowHeads) {
  struct Case {
    const char* name;
    Shape shape;
    IntRect bounds;
  };
  const Case cases[] = {
      {"line", shape(Line{10, 10, 20, 10}, 4), {6, 6, 25, 15}},
      {"arrow", shape(Arrow{10, 10, 20, 10}, 4), {-8, -8, 39, 29}},
      // 3.5 x 8 = 28 exceeds the head's minimum of 12: pad 4 + 2 + 28.
      {"wide arrow", shape(Arrow{0, 0, 100, 0}, 8), {-34, -34, 135, 35}},
      {"freehand", shape(Freehand({{0, 0}, {10.5f, 3.2f}, {4, -1}}), 2), {-3, -4, 15, 8}},
      {"rectangle dragged up-left", shape(Rectangle{20, 30, 10, 5}, 0), {8, 3, 23, 33}},
      {"filled rectangle", shape(FilledRectangle{20, 30, 10, 5}, 0), {8, 3, 23, 33}},
      // Whatever the angle, the box holds the circle of the longer semi-axis.
      {"ellipse", shape(Ellipse{100, 50, 40, 10, 1}, 2), {57, 7, 144, 94}},
      {"text: the mask exactly", shape(label(-5, 7, 30, 20), 100), {-5, 7, 25, 27}},
      {"far away", shape(Line{-1e20f, 0, 1e20f, 0}, 4), {kMin, -4, kMax, 5}},
      {"right edge of the integers", shape(Line{0, 0, 3e9f, 0}, 4), {-4, -4, kMax, 5}},
      {"text at the edge", shape(label(kMax - 5, kMin, 30, 20)), {kMax - 5, kMin, kMax, kMin + 20}},
      {"width not a number", shape(Line{10, 10, 20, 10}, kNaN), {0, 0, 1, 1}},
      {"points not a number", shape(Freehand({{kNaN, kNaN}, {kNaN, kNaN}})), {0, 0, 1, 1}},
      {"no points", shape(Freehand()), {}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.shape.bounds(), c.bounds) << c.name;
}

TEST(ShapeHandles, EndsAndCornersOnly) {
  const auto points = [](const Shape& s) {
    const Handles handles = s.handles();
    return std::vector<ShapePoint>(handles.begin(), handles.end());
  };
  using P = std::vector<ShapePoint>;
  EXPECT_EQ(points(shape(Line{1, 2, 3, 4})), (P{{1, 2}, {3, 4}}));
  EXPECT_EQ(points(shape(Arrow{1, 2, 3, 4})), (P{{1, 2}, {3, 4}}));
  EXPECT_EQ(points(shape(Rectangle{1, 2, 3, 4})), (P{{1, 2}, {3, 2}, {3, 4}, {1, 4}}));
  EXPECT_EQ(points(shape(FilledRectangle{3, 4, 1, 2})), (P{{3, 4}, {1, 4}, {1, 2}, {3, 2}}));
  EXPECT_TRUE(shape(Freehand({{1, 2}, {3, 4}})).handles().empty());
  EXPECT_TRUE(shape(Ellipse{0, 0, 5, 5, 0}).handles().empty());
  EXPECT_TRUE(shape(label(0, 0, 2, 2)).handles().empty());
}

TEST(ShapeHit, OutlinesAreasAndMasks) {
  struct Case {
    const char* name;
    Shape shape;
    float x, y, tolerance;
    bool hit;
  };
  const Shape filled_thin = shape(FilledRectangle{50, 40, 10, 10}, 0);
  const Shape filled_wide = shape(FilledRectangle{50, 40, 10, 10}, 40);
  const Shape outline = shape(Rectangle{0, 0, 100, 100}, 4);  // reach 2 + 5 = 7
  const Shape oval = shape(Ellipse{0, 0, 40, 10, 0}, 0);
  const Shape upright = shape(Ellipse{0, 0, 40, 10, std::numbers::pi_v<float> / 2}, 0);
  const Shape text = shape(label(100, 200, 30, 20), 50);
  const Shape dot = shape(Freehand({{10, 10}}), 4);
  const Shape stroke = shape(Freehand({{0, 0}, {10, 0}, {10, 10}}), 2);  // reach 1 + 5 = 6
  const Case cases[] = {
      {"3 px beside a filled rectangle", filled_thin, 7, 25, 5, true},
      {"3 px beside, the width plays no part", filled_wide, 7, 25, 5, true},
      {"6 px beside, however wide", filled_wide, 4, 25, 5, false},
      {"inside a filled rectangle", filled_thin, 30, 25, 0, true},
      {"inside an outline, far from the edges", outline, 50, 50, 5, false},
      {"near the top edge", outline, 50, 6.9f, 5, true},
      {"just too far from the top edge", outline, 50, 7.1f, 5, false},
      {"near the left edge", outline, -6.5f, 50, 5, true},
      {"beyond a corner", outline, -5, -5, 5, false},
      {"ellipse: on its end", oval, 40, 0, 0, true},
      {"ellipse: centre at T 9.99", oval, 0, 0, 9.99f, false},
      {"ellipse: centre at T 10", oval, 0, 0, 10, true},
      {"ellipse: the width counts", shape(Ellipse{0, 0, 40, 10, 0}, 2), 0, 0, 9, true},
      {"ellipse: the turned a-axis points down", upright, 0, 40, 0.01f, true},
      {"ellipse: not across", upright, 40, 0, 5, false},
      {"text: inside its mask", text, 129.9f, 219.9f, 0, true},
      {"text: the right edge is outside", text, 130, 205, 1000, false},
      {"text: left of the mask", text, 99.5f, 210, 1000, false},
      {"dot: at the reach", dot, 17, 10, 5, true},
      {"dot: beyond the reach", dot, 17.1f, 10, 5, false},
      {"stroke: near its second segment", stroke, 15.5f, 5, 5, true},
      {"stroke: inside the bend", stroke, 3, 7, 5, false},
      {"no points", shape(Freehand()), 0, 0, 100, false},
      {"zero-length line", shape(Line{5, 5, 5, 5}, 0), 8, 9, 5, true},
      {"line beyond its end", shape(Line{0, 0, 10, 0}, 0), 16, 0, 5, false},
      {"arrow along its shaft", shape(Arrow{0, 0, 10, 0}, 0), 5, 5, 5, true},
      {"point not a number", shape(Line{0, 0, 10, 0}, 0), kNaN, 0, 5, false},
      {"text at a point not a number", shape(label(-5, -5, 10, 10)), kNaN, kNaN, 0, true},
  };
  for (const Case& c : cases) EXPECT_EQ(c.shape.hit(c.x, c.y, c.tolerance), c.hit) << c.name;
}

TEST(ShapeEquality, NumbersCompareAsNumbers) {
  struct Case {
    const char* name;
    Shape a, b;
    bool equal;
  };
  const Case cases[] = {
      {"minus zero", shape(Line{0, 1, 2, 3}), shape(Line{-0.0f, 1, 2, 3}), true},
      {"not a number", shape(Line{kNaN, 1, 2, 3}), shape(Line{kNaN, 1, 2, 3}), false},
      {"variant", shape(Line{0, 1, 2, 3}), shape(Arrow{0, 1, 2, 3}), false},
      {"width", shape(Line{0, 1, 2, 3}, 4), shape(Line{0, 1, 2, 3}, 5), false},
      {"colour", shape(Line{0, 1, 2, 3}), {Line{0, 1, 2, 3}, {229, 57, 53, 254}, 4}, false},
      {"points", shape(Freehand({{1, 2}, {3, 4}})), shape(Freehand({{1, 2}, {3, 4}})), true},
      {"point count", shape(Freehand({{1, 2}})), shape(Freehand({{1, 2}, {1, 2}})), false},
      {"ellipse angle", shape(Ellipse{1, 2, 3, 4, 0}), shape(Ellipse{1, 2, 3, 4, 0.1f}), false},
      {"text", shape(label(1, 2, 3, 4)), shape(label(1, 2, 3, 4)), true},
      {"text position", shape(label(1, 2, 3, 4)), shape(label(1, 3, 3, 4)), false},
      {"text bytes", shape(label(1, 2, 3, 4)),
       shape(Text("Ho", std::vector<uint8_t>(12, 200), 3, 4, 1, 2, 20)), false},
      {"mask bytes", shape(label(1, 2, 3, 4)),
       shape(Text("Hi", std::vector<uint8_t>(12, 201), 3, 4, 1, 2, 20)), false},
      {"mask shape", shape(label(1, 2, 3, 4)), shape(label(1, 2, 4, 3)), false},
      {"font size", shape(label(1, 2, 3, 4)),
       shape(Text("Hi", std::vector<uint8_t>(12, 200), 3, 4, 1, 2, 21)), false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.a == c.b, c.equal) << c.name;

  // A copy shares its points, yet a not-a-number in them still equals nothing.
  const Shape nan_stroke = shape(Freehand({{kNaN, 1}}));
  const Shape copy = nan_stroke;
  EXPECT_FALSE(copy == nan_stroke);
}

TEST(ShapeText, MaskOfTheWrongSizeIsDropped) {
  const Text text("Hi", std::vector<uint8_t>(11, 255), 3, 4, 10, 20, 20);
  EXPECT_EQ(text.text(), "Hi");
  EXPECT_TRUE(text.mask().empty());
  EXPECT_EQ(text.mask_width(), 0u);
  EXPECT_EQ(text.mask_height(), 0u);
  EXPECT_TRUE(shape(text).bounds().is_empty());
  EXPECT_FALSE(shape(text).hit(10, 20, 5));
}

TEST(ShapePayload, CopiesShareUntilOneChanges) {
  Freehand stroke({{0, 0}});
  const std::vector<ShapePoint>* own = &stroke.points();
  stroke.append({1, 1});
  EXPECT_EQ(&stroke.points(), own) << "a stroke that no one shares grows in place";

  const Freehand kept = stroke;
  EXPECT_EQ(&kept.points(), &stroke.points());
  stroke.append({2, 2});
  stroke.edit_points([](std::vector<ShapePoint>& points) { points[0] = {9, 9}; });
  EXPECT_EQ(kept.points(), (std::vector<ShapePoint>{{0, 0}, {1, 1}}));
  EXPECT_EQ(stroke.points(), (std::vector<ShapePoint>{{9, 9}, {1, 1}, {2, 2}}));

  Freehand empty;
  empty.append({5, 5});
  EXPECT_EQ(empty.points(), (std::vector<ShapePoint>{{5, 5}}));

  const Text text = label(0, 0, 4, 4);
  const Text moved_copy = [&] {
    Text t = text;
    t.x = 7;
    return t;
  }();
  EXPECT_EQ(&moved_copy.mask(), &text.mask());
  EXPECT_EQ(&moved_copy.text(), &text.text());
}

}  // namespace
}  // namespace tessivo
