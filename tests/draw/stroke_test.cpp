// Strokes: caps, joins, the miter limit, dashes, transforms and curves.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "draw/painter.h"
#include "draw_test_util.h"

namespace tessivo {
namespace {

using test::alpha_at;
using test::covered_area;
using test::kBlack;
using test::make_pixmap;

Path polyline(std::initializer_list<PointF> points, bool closed = false) {
  PathBuilder b;
  bool first = true;
  for (const PointF p : points) {
    if (first) {
      b.move_to(p.x, p.y);
    } else {
      b.line_to(p.x, p.y);
    }
    first = false;
  }
  if (closed) b.close();
  return *b.finish();
}

Pixmap stroked(const Path& path, const Stroke& stroke, int size = 64,
               const Transform& t = Transform{}) {
  auto p = make_pixmap(size, size);
  EXPECT_TRUE(Painter(p.view()).stroke_path(path, stroke, kBlack, t));
  return p;
}

double block_area(const Pixmap& p, int left, int top, int right, int bottom) {
  double sum = 0;
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) sum += alpha_at(p, x, y) / 255.0;
  }
  return sum;
}

TEST(Caps, ButtEndsAtTheEndsRoundAddsHalfDiscs) {
  const Path line = polyline({{10, 8}, {30, 8}});
  const auto butt = stroked(line, Stroke::solid(4, LineCap::Butt, LineJoin::Miter));
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 40; ++x) {
      const bool inside = x >= 10 && x < 30 && y >= 6 && y < 10;
      ASSERT_EQ(alpha_at(butt, x, y), inside ? 255 : 0) << x << "," << y;
    }
  }
  const auto round = stroked(line, Stroke::solid(4, LineCap::Round, LineJoin::Miter));
  // The half discs are flattened inside the circle, within kFlatness of it.
  EXPECT_NEAR(covered_area(round), 20 * 4 + std::numbers::pi * 4, kFlatness * 4 * std::numbers::pi);
  EXPECT_GT(alpha_at(round, 8, 7), 0);
  EXPECT_EQ(alpha_at(round, 7, 7), 0);
  EXPECT_EQ(alpha_at(round, 32, 8), 0);
  EXPECT_EQ(alpha_at(round, 20, 10), 0);
}

TEST(Joins, MiterSquaresTheCornerRoundRoundsIt) {
  const Path corner = polyline({{10, 30}, {30, 30}, {30, 10}});
  const auto miter = stroked(corner, Stroke::solid(4, LineCap::Butt, LineJoin::Miter));
  const auto round = stroked(corner, Stroke::solid(4, LineCap::Butt, LineJoin::Round));
  // The outer corner square [30, 32)^2: full with a miter, a quarter disc of radius 2 round.
  EXPECT_DOUBLE_EQ(block_area(miter, 30, 30, 32, 32), 4);
  EXPECT_NEAR(block_area(round, 30, 30, 32, 32), std::numbers::pi, kFlatness * std::numbers::pi);
  // The inner side is filled the same by both, with nothing spilling past it.
  for (const Pixmap* p : {&miter, &round}) {
    EXPECT_DOUBLE_EQ(block_area(*p, 28, 28, 30, 30), 4);
    EXPECT_DOUBLE_EQ(block_area(*p, 20, 20, 28, 28), 0);
  }
  EXPECT_DOUBLE_EQ(covered_area(miter), 20 * 4 * 2);
}

TEST(Joins, MiterLimitTurnsLongMitersIntoBevels) {
  // Two arms from the vertex (40, 40) that meet at 20 degrees: a miter 1 / sin(10 deg) = 5.76
  // widths long, above the limit of 4 but below 6.
  const double angle = 20 * std::numbers::pi / 180;
  const PointF v{40, 40};
  const PointF a{v.x - 30, v.y};
  const PointF b{v.x - 30 * std::cos(angle), v.y - 30 * std::sin(angle)};
  const Path path = polyline({a, v, b});
  // On the outward bisector, 6 px out: the miter (tip at 2 / sin(10 deg) = 11.5 px) is there
  // about 2 px wide; a bevel ends 0.35 px beyond the vertex.
  const PointF probe{v.x + 6 * std::cos(angle / 2), v.y + 6 * std::sin(angle / 2)};
  const double half = 2;
  Stroke limited = Stroke::solid(2 * half, LineCap::Butt, LineJoin::Miter);
  const auto bevel = stroked(path, limited, 96);
  limited.miter_limit = 6;
  const auto mitered = stroked(path, limited, 96);
  EXPECT_EQ(alpha_at(bevel, int(probe.x), int(probe.y)), 0);
  EXPECT_GT(alpha_at(mitered, int(probe.x), int(probe.y)), 0);
  // A right angle (1.41 widths) keeps its miter under the limit of 4.
  const auto right = stroked(polyline({{10, 30}, {30, 30}, {30, 10}}),
                             Stroke::solid(4, LineCap::Butt, LineJoin::Miter));
  EXPECT_EQ(alpha_at(right, 31, 31), 255);
}

TEST(Joins, ClosedPathsJoinAtTheirStart) {
  // A closed triangle is mitered at its first point too; the same points left open end there
  // in butt caps.
  const PointF a{10, 50}, b{50, 50}, c{30, 15};
  const auto closed =
      stroked(polyline({a, b, c}, true), Stroke::solid(4, LineCap::Butt, LineJoin::Miter));
  const auto open =
      stroked(polyline({a, b, c, a}), Stroke::solid(4, LineCap::Butt, LineJoin::Miter));
  // Beyond the corner a, on the outward bisector.
  const auto unit = [](PointF from, PointF to) {
    const double l = std::hypot(to.x - from.x, to.y - from.y);
    return PointF{(to.x - from.x) / l, (to.y - from.y) / l};
  };
  const PointF ub = unit(a, b), uc = unit(a, c);
  const double bl = std::hypot(ub.x + uc.x, ub.y + uc.y);
  const PointF probe{a.x - (ub.x + uc.x) / bl * 3, a.y - (ub.y + uc.y) / bl * 3};
  // (The miter's tip is 2 / sin(30 deg) = 4 px out, so the probe's pixel is nearly covered.)
  EXPECT_GT(alpha_at(closed, int(probe.x), int(probe.y)), 200);
  EXPECT_LT(alpha_at(open, int(probe.x), int(probe.y)), 64);
  // Every corner of a closed triangle looks alike: mirrored left to right, a and b swap.
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 60; ++x) {
      ASSERT_NEAR(alpha_at(closed, x, y), alpha_at(closed, 59 - x, y), 2) << x << "," << y;
    }
  }
}

struct DashCase {
  std::vector<double> dashes;
  double offset;
};

class Dashes : public ::testing::TestWithParam<DashCase> {};

// A 1 px line along a pixel row with whole-pixel dash lengths: each column is on or off.
TEST_P(Dashes, CutTheLineByThePattern) {
  const DashCase& c = GetParam();
  Stroke stroke = Stroke::solid(1, LineCap::Butt, LineJoin::Miter);
  stroke.dashes = c.dashes;
  stroke.dash_offset = c.offset;
  const auto p = stroked(polyline({{0, 5.5}, {60, 5.5}}), stroke);
  double period = 0;
  for (const double d : c.dashes) period += d;
  for (int x = 0; x < 60; ++x) {
    double phase = std::fmod(x + 0.5 + c.offset, period);
    if (phase < 0) phase += period;
    bool on = true;
    for (const double d : c.dashes) {
      if (phase < d) break;
      phase -= d;
      on = !on;
    }
    ASSERT_EQ(alpha_at(p, x, 5), on ? 255 : 0) << "column " << x;
  }
}

INSTANTIATE_TEST_SUITE_P(Patterns, Dashes,
                         ::testing::Values(DashCase{{4, 3}, 0}, DashCase{{4, 3}, 2},
                                           DashCase{{4, 3}, -1}, DashCase{{4, 3}, 71},
                                           DashCase{{2, 1, 1, 3}, 0}, DashCase{{1, 0, 2, 2}, 0},
                                           DashCase{{0, 2, 3, 1}, 5}));

TEST(Dashes, StartAtTheTopLeftOfARectangleAndTurnCorners) {
  Stroke stroke = Stroke::solid(1, LineCap::Butt, LineJoin::Miter);
  stroke.dashes = {6, 2};
  // Clockwise from (2.5, 2.5): the top is 20 long, the right side 12, 64 in all.
  const auto p = stroked(*rect_path(2.5, 2.5, 20, 12), stroke);
  // The first dash starts at the corner (a butt end through the middle of its pixel).
  EXPECT_EQ(alpha_at(p, 2, 2), 128);
  EXPECT_EQ(alpha_at(p, 4, 2), 255);
  EXPECT_EQ(alpha_at(p, 8, 2), 128);  // the gap begins at x = 8.5
  EXPECT_EQ(alpha_at(p, 9, 2), 0);
  EXPECT_EQ(alpha_at(p, 12, 2), 255);
  // The third dash, from 16 to 22, turns the top-right corner with a miter down to y = 4.5.
  EXPECT_EQ(alpha_at(p, 22, 2), 255);
  EXPECT_EQ(alpha_at(p, 22, 3), 255);
  EXPECT_EQ(alpha_at(p, 22, 4), 128);
  EXPECT_EQ(alpha_at(p, 22, 5), 0);
  // The last dash, from 56 to 62, runs up the closing side to y = 4.5, short of the start.
  EXPECT_EQ(alpha_at(p, 2, 5), 255);
  EXPECT_EQ(alpha_at(p, 2, 4), 128);
  EXPECT_EQ(alpha_at(p, 2, 3), 0);
}

TEST(Transforms, ScaleTheWidthWithThePath) {
  const Path small = polyline({{2, 3}, {15, 9}, {7, 17}});
  const Path large = polyline({{6, 9}, {45, 27}, {21, 51}});
  const auto scaled = stroked(small, Stroke::solid(1.5, LineCap::Round, LineJoin::Miter), 64,
                              Transform::scale(3, 3));
  const auto plain = stroked(large, Stroke::solid(4.5, LineCap::Round, LineJoin::Miter));
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) ASSERT_NEAR(alpha_at(scaled, x, y), alpha_at(plain, x, y), 2);
  }
  // A non-uniform scale widens the stroke along its axis: a vertical line of width 1 under
  // scale (4, 1) is 4 px wide, and its length stays.
  const auto wide =
      stroked(polyline({{5, 10}, {5, 30}}), Stroke::solid(1, LineCap::Butt, LineJoin::Miter), 64,
              Transform::scale(4, 1));
  EXPECT_DOUBLE_EQ(covered_area(wide), 4 * 20);
}

TEST(Curves, StrokesFollowTheirLength) {
  // A circle of radius 25: the ring's area is its circumference times the width.
  const auto ring =
      stroked(*circle_path(32, 32, 25), Stroke::solid(2, LineCap::Butt, LineJoin::Miter));
  EXPECT_NEAR(covered_area(ring), 2 * std::numbers::pi * 25 * 2, 1.5);
  EXPECT_EQ(alpha_at(ring, 32, 32), 0);
  EXPECT_EQ(alpha_at(ring, 32, 7), 255);  // the top: the ring spans y = 6 .. 8
  // A quadratic curve, measured by summing a fine polyline.
  PathBuilder b;
  b.move_to(5, 50);
  b.quad_to(30, -20, 58, 45);
  const Path quad = *b.finish();
  double length = 0;
  PointF last{5, 50};
  for (int i = 1; i <= 10000; ++i) {
    const double t = i / 10000.0, u = 1 - t;
    const PointF p{u * u * 5 + 2 * u * t * 30 + t * t * 58,
                   u * u * 50 + 2 * u * t * -20 + t * t * 45};
    length += std::hypot(p.x - last.x, p.y - last.y);
    last = p;
  }
  const auto stroke = stroked(quad, Stroke::solid(3, LineCap::Butt, LineJoin::Round));
  EXPECT_NEAR(covered_area(stroke), length * 3, length * 3 * 0.01);
}

TEST(Strokes, IgnoreRepeatedPoints) {
  const auto plain = stroked(polyline({{10, 10.5}, {40, 10.5}, {40, 40}}),
                             Stroke::solid(3, LineCap::Round, LineJoin::Round));
  const auto repeated =
      stroked(polyline({{10, 10.5}, {10, 10.5}, {40, 10.5}, {40, 10.5}, {40, 40}}),
              Stroke::solid(3, LineCap::Round, LineJoin::Round));
  EXPECT_EQ(std::memcmp(plain.data(), repeated.data(), plain.size_bytes()), 0);
}

TEST(Strokes, ThinLinesCoverTheirShare) {
  const auto thin = stroked(polyline({{3, 20.3}, {60, 41.7}}),
                            Stroke::solid(0.1, LineCap::Butt, LineJoin::Miter));
  EXPECT_NEAR(covered_area(thin), std::hypot(57, 21.4) * 0.1, 0.1);
}

}  // namespace
}  // namespace tessivo
