#include "magic/magic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace tessivo {
namespace {

using Points = std::vector<ShapePoint>;

// Deterministic jitter in [-amount, amount], the same on every machine.
class Jitter {
 public:
  explicit Jitter(uint32_t seed) : state_(seed) {}
  float operator()(float amount) {
    state_ = state_ * 1664525u + 1013904223u;
    return amount * (static_cast<float>(state_ >> 8) / 8388608.0f - 1.0f);
  }

 private:
  uint32_t state_;
};

struct Oval {
  float cx, cy, a, b, angle;
};

// `n` points around the oval over `turns` turns (more than 1: an overshoot past the start).
Points draw_oval(Oval o, int n, float turns, float noise, uint32_t seed) {
  Jitter jitter(seed);
  const double c = std::cos(o.angle);
  const double s = std::sin(o.angle);
  Points points;
  for (int k = 0; k < n; ++k) {
    const double t = 0.3 + 2 * std::numbers::pi * turns * k / (n - 1);
    const double u = o.a * std::cos(t);
    const double v = o.b * std::sin(t);
    points.push_back({static_cast<float>(o.cx + c * u - s * v + jitter(noise)),
                      static_cast<float>(o.cy + s * u + c * v + jitter(noise))});
  }
  return points;
}

// Points every `step` px along the corners, in order.
Points draw_path(const Points& corners, float step, float noise, uint32_t seed) {
  Jitter jitter(seed);
  Points points;
  for (std::size_t i = 0; i + 1 < corners.size(); ++i) {
    const ShapePoint a = corners[i];
    const ShapePoint b = corners[i + 1];
    const int steps = std::max(1, static_cast<int>(std::hypot(b.x - a.x, b.y - a.y) / step));
    for (int k = 0; k < steps; ++k) {
      const float t = static_cast<float>(k) / steps;
      points.push_back(
          {a.x + t * (b.x - a.x) + jitter(noise), a.y + t * (b.y - a.y) + jitter(noise)});
    }
  }
  points.push_back(corners.back());
  return points;
}

Points draw_star(float cx, float cy, float outer, float inner, int spikes) {
  Points corners;
  for (int k = 0; k < 2 * spikes; ++k) {
    const double t = -std::numbers::pi / 2 + std::numbers::pi * k / spikes;
    const double r = k % 2 ? inner : outer;
    corners.push_back(
        {static_cast<float>(cx + r * std::cos(t)), static_cast<float>(cy + r * std::sin(t))});
  }
  corners.push_back(corners.front());
  return draw_path(corners, 4, 0.8f, 9);
}

// The square (50, 40)-(150, 140) drawn clockwise from its top-left corner and a little past it.
const Points kSquare = {{50, 40}, {150, 40}, {150, 140}, {50, 140}, {50, 40}, {60, 40}};
// The same with a stray spike of a few pixels on the top and on the right side.
const Points kSpikySquare = {{50, 40},  {100, 40}, {101, 35},  {102, 40}, {150, 40}, {150, 90},
                             {155, 91}, {150, 92}, {150, 140}, {50, 140}, {50, 40},  {60, 40}};

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kAnyAngle = kNaN;  // a circle's angle is arbitrary

Points with_point(Points points, std::size_t at, ShapePoint p) {
  points[at] = p;
  return points;
}

TEST(RecognizeStroke, Ellipses) {
  struct Case {
    const char* name;
    Points points;
    Ellipse expected;  // an angle that is not a number is not checked
    float tolerance;   // pixels for the centre and the semi-axes
  };
  const Case cases[] = {
      {"circle with an overshoot",
       draw_oval({200, 150, 60, 60, 0}, 80, 1.15f, 1.5f, 1),
       {200, 150, 60, 60, kAnyAngle},
       2},
      {"circle with a long overshoot",
       draw_oval({200, 150, 60, 60, 0}, 100, 1.4f, 1.5f, 11),
       {200, 150, 60, 60, kAnyAngle},
       2},
      {"oval down to the right",
       draw_oval({300, 200, 90, 35, 0.5236f}, 90, 1.05f, 1, 2),
       {300, 200, 90, 35, 0.52f},
       2},
      {"oval up to the right",
       draw_oval({300, 200, 90, 35, -0.5236f}, 90, 1.05f, 1, 3),
       {300, 200, 90, 35, -0.52f},
       2},
      {"upright oval",
       draw_oval({100, 100, 25, 70, 0}, 60, 1.1f, 1, 4),
       {100, 100, 70, 25, std::numbers::pi_v<float> / 2},
       2},
      // Eight points, the fewest judged: an octagon.
      {"eight points",
       draw_oval({200, 150, 60, 60, 0}, 8, 7.0f / 8, 0, 1),
       {200, 150, 57, 57, kAnyAngle},
       2},
      {"small circle",
       draw_oval({20, 20, 3.5f, 3.5f, 0}, 30, 1, 0, 1),
       {20, 20, 3.5f, 3.5f, kAnyAngle},
       0.2f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = recognize_stroke(c.points);
    ASSERT_TRUE(result.has_value());
    const auto* ellipse = std::get_if<Ellipse>(&*result);
    ASSERT_NE(ellipse, nullptr);
    EXPECT_NEAR(ellipse->cx, c.expected.cx, c.tolerance);
    EXPECT_NEAR(ellipse->cy, c.expected.cy, c.tolerance);
    EXPECT_NEAR(ellipse->a, c.expected.a, c.tolerance);
    EXPECT_NEAR(ellipse->b, c.expected.b, c.tolerance);
    if (!std::isnan(c.expected.angle)) {
      // The axis is a direction: angles half a turn apart are the same.
      const double turn = std::remainder(ellipse->angle - c.expected.angle, std::numbers::pi);
      EXPECT_NEAR(turn, 0, 0.02) << ellipse->angle;
    }
  }
}

TEST(RecognizeStroke, Rectangles) {
  const Points square = draw_path(kSquare, 4, 1, 4);
  const auto plain = recognize_stroke(square);
  ASSERT_TRUE(plain.has_value());
  const auto* box = std::get_if<Rectangle>(&*plain);
  ASSERT_NE(box, nullptr);
  EXPECT_NEAR(box->x1, 50, 1.5);
  EXPECT_NEAR(box->y1, 40, 1.5);
  EXPECT_NEAR(box->x2, 150, 1.5);
  EXPECT_NEAR(box->y2, 140, 1.5);

  // A spike of a sample or two past a side is one of the strays that the box ignores.
  const Points spiky = draw_path(kSpikySquare, 4, 1, 4);
  ASSERT_LT(std::ranges::min(segment_points(spiky, Axis::Y)), 36);
  ASSERT_GT(std::ranges::max(segment_points(spiky, Axis::X)), 154);
  const auto spiked = recognize_stroke(spiky);
  ASSERT_TRUE(spiked.has_value());
  const auto* spiked_box = std::get_if<Rectangle>(&*spiked);
  ASSERT_NE(spiked_box, nullptr);
  EXPECT_NEAR(spiked_box->x1, box->x1, 1);
  EXPECT_NEAR(spiked_box->y1, box->y1, 1);
  EXPECT_NEAR(spiked_box->x2, box->x2, 1);
  EXPECT_NEAR(spiked_box->y2, box->y2, 1);
}

TEST(RecognizeStroke, StaysFreehand) {
  const Points circle = draw_oval({200, 150, 60, 60, 0}, 80, 1, 0, 1);
  struct Case {
    const char* name;
    Points points;
  };
  const Case cases[] = {
      {"no points", {}},
      {"seven points", draw_oval({200, 150, 60, 60, 0}, 7, 6.0f / 7, 0, 1)},
      {"a circle with a diagonal under 8 px", draw_oval({20, 20, 2.7f, 2.7f, 0}, 30, 1, 0, 1)},
      {"a square with a diagonal under 8 px",
       draw_path({{0, 0}, {5, 0}, {5, 5}, {0, 5}, {0, 0}}, 0.5f, 0, 8)},
      {"one point again and again", Points(20, ShapePoint{5, 5})},
      {"a straight diagonal", draw_path({{0, 0}, {100, 100}}, 5, 0.5f, 5)},
      {"a U", draw_path({{0, 0}, {0, 100}, {60, 100}, {60, 0}}, 5, 0.5f, 6)},
      {"an L", draw_path({{0, 0}, {0, 100}, {80, 100}}, 5, 0.5f, 7)},
      {"an open circle", draw_oval({200, 150, 60, 60, 0}, 60, 0.75f, 1, 12)},
      {"a star", draw_star(200, 200, 80, 30, 5)},
      {"a closed zig-zag", draw_path({{0, 0},
                                      {20, 80},
                                      {40, 0},
                                      {60, 80},
                                      {80, 0},
                                      {100, 80},
                                      {120, 0},
                                      {100, -80},
                                      {80, 0},
                                      {60, -80},
                                      {40, 0},
                                      {20, -80},
                                      {0, 0}},
                                     4, 0.5f, 8)},
      {"a point not a number", with_point(circle, 10, {kNaN, 150})},
      {"an infinite point", with_point(circle, 10, {std::numeric_limits<float>::infinity(), 0})},
  };
  for (const Case& c : cases) EXPECT_FALSE(recognize_stroke(c.points).has_value()) << c.name;
}

TEST(RecognizeStroke, SegmentsOfAPointList) {
  const Points points = {{0, 0}, {3, 4}, {3, 4}, {-2, 4}};
  EXPECT_EQ(segment_lengths(points), (std::vector<float>{5, 0, 5}));
  EXPECT_EQ(segment_points(points, Axis::X), (std::vector<float>{0, 3, 3, -2}));
  EXPECT_EQ(segment_points(points, Axis::Y), (std::vector<float>{0, 4, 4, 4}));
  EXPECT_TRUE(segment_lengths(Points{{1, 1}}).empty());
  EXPECT_TRUE(segment_lengths(Points{}).empty());
}

}  // namespace
}  // namespace tessivo
