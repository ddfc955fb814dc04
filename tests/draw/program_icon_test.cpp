// The program icon and the rounded rectangle it is built from.
#include "draw/program_icon.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "draw/painter.h"
#include "draw/rounded_rect.h"
#include "test_png.h"

namespace tessivo {
namespace {

struct Bgra {
  int b, g, r, a;
};

Bgra at(const Pixmap& p, int x, int y) {
  const uint8_t* q = p.pixel(x, y);
  return {q[0], q[1], q[2], q[3]};
}

// White at `coverage` over the opaque accent, as the bytes should come out.
Bgra white_over_accent(double coverage) {
  const auto mix = [&](int c) { return int(std::lround(255 * coverage + c * (1 - coverage))); };
  return {mix(235), mix(111), mix(47), 255};
}

void expect_near(Bgra got, Bgra want, int tolerance, const std::string& where) {
  EXPECT_NEAR(got.b, want.b, tolerance) << where;
  EXPECT_NEAR(got.g, want.g, tolerance) << where;
  EXPECT_NEAR(got.r, want.r, tolerance) << where;
  EXPECT_NEAR(got.a, want.a, tolerance) << where;
}

// The share of pixel row `row` that the band [centre - half, centre + half] covers.
double band_share(int row, double centre, double half) {
  return std::max(0.0, std::min(row + 1.0, centre + half) - std::max(double(row), centre - half));
}

class ProgramIcon : public ::testing::TestWithParam<int> {};

TEST_P(ProgramIcon, KeepsItsDesignAtEverySize) {
  const int n = GetParam();
  const double u = n / 16.0;
  const auto icon = draw_program_icon(n);
  ASSERT_TRUE(icon);
  test::write_png("program-icon-" + std::to_string(n) + ".png", icon->view());
  ASSERT_EQ(icon->width(), n);
  ASSERT_EQ(icon->height(), n);

  // The corners lie outside the rounded square: fully transparent.
  for (const auto& [x, y] : {std::pair{0, 0}, {n - 1, 0}, {0, n - 1}, {n - 1, n - 1}}) {
    EXPECT_EQ(at(*icon, x, y).a, 0) << x << "," << y;
  }
  // The middle, between the brackets, is the accent exactly.
  expect_near(at(*icon, n / 2, n / 2), {235, 111, 47, 255}, 0, "centre");
  // The square's top edge lies 0.5 u from the border, half through a pixel at every size
  // where 0.5 u is not whole: its coverage there is exact.
  const double edge = 0.5 * u;
  const int row = int(edge);
  const double share = row + 1 - edge;
  EXPECT_NEAR(at(*icon, n / 2, row).a, 255 * share, 1) << "top edge";
  EXPECT_NEAR(at(*icon, row, n / 2).a, 255 * share, 1) << "left edge";

  // The middle of the top-left bracket's upper arm (y = 4 u, x from 4 u to 7 u), across its
  // width of 1.5 u: white over the accent by the share of each pixel row the arm covers.
  const int x = int(5.5 * u);
  for (int y = int(3 * u); y <= int(5 * u); ++y) {
    const double cover = band_share(y, 4 * u, 0.75 * u);
    expect_near(at(*icon, x, y), white_over_accent(cover), 2, "arm row " + std::to_string(y));
  }

  // The design is symmetric left to right and top to bottom.
  for (int y = 0; y < n; ++y) {
    for (int x2 = 0; x2 < n; ++x2) {
      const Bgra p = at(*icon, x2, y);
      const Bgra mx = at(*icon, n - 1 - x2, y);
      const Bgra my = at(*icon, x2, n - 1 - y);
      ASSERT_LE(std::abs(p.a - mx.a) + std::abs(p.b - mx.b) + std::abs(p.r - mx.r), 3)
          << x2 << "," << y;
      ASSERT_LE(std::abs(p.a - my.a) + std::abs(p.b - my.b) + std::abs(p.r - my.r), 3)
          << x2 << "," << y;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, ProgramIcon, ::testing::Values(16, 20, 24, 32, 48, 256));

TEST(ProgramIcon, DoublesWithTheSize) {
  // Coverage is area-exact, so the 32 px icon averaged over 2 x 2 blocks is the 16 px icon.
  const auto small = draw_program_icon(16);
  const auto large = draw_program_icon(32);
  ASSERT_TRUE(small && large);
  int worst = 0;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      for (int c = 0; c < 4; ++c) {
        int sum = 0;
        for (int dy = 0; dy < 2; ++dy) {
          for (int dx = 0; dx < 2; ++dx) sum += large->pixel(2 * x + dx, 2 * y + dy)[c];
        }
        worst = std::max(worst, std::abs((sum + 2) / 4 - small->pixel(x, y)[c]));
      }
    }
  }
  // White over accent is not linear in coverage where the brackets' edges meet the square's;
  // elsewhere the two agree to rounding.
  EXPECT_LE(worst, 6);
}

TEST(ProgramIcon, RefusesSizesWithoutPixels) {
  EXPECT_FALSE(draw_program_icon(0));
  EXPECT_FALSE(draw_program_icon(-16));
  EXPECT_FALSE(draw_program_icon(kMaxPixmapSide + 1));
}

std::vector<PointF> points_of(const Path& p) { return {p.points().begin(), p.points().end()}; }

TEST(RoundedRect, CutsTheRadiusToHalfTheSides) {
  const auto eight = rounded_rect_path(0, 0, 10, 10, 8);
  const auto five = rounded_rect_path(0, 0, 10, 10, 5);
  ASSERT_TRUE(eight && five);
  EXPECT_EQ(points_of(*eight), points_of(*five));
  // Four quarter curves and no straight piece: every line has length 0.
  const auto verbs = five->verbs();
  const auto pts = five->points();
  size_t i = 0;
  PointF current{};
  int curves = 0;
  for (const PathVerb v : verbs) {
    if (v == PathVerb::Move) current = pts[i++];
    if (v == PathVerb::Line) {
      EXPECT_EQ(pts[i], current);
      current = pts[i++];
    }
    if (v == PathVerb::Cubic) {
      ++curves;
      current = pts[i + 2];
      i += 3;
    }
  }
  EXPECT_EQ(curves, 4);
  // A NaN radius gives way to the halves too; a negative one leaves square corners.
  const auto nan = rounded_rect_path(0, 0, 10, 10, std::nan(""));
  ASSERT_TRUE(nan);
  EXPECT_EQ(points_of(*nan), points_of(*five));
  const auto negative = rounded_rect_path(2, 3, 10, 6, -4);
  ASSERT_TRUE(negative);
  for (const PointF p : negative->points()) {
    EXPECT_TRUE((p.x == 2 || p.x == 12) && (p.y == 3 || p.y == 9)) << p.x << "," << p.y;
  }
}

TEST(RoundedRect, FillsItsArea) {
  auto pixmap = Pixmap::create(64, 48);
  ASSERT_TRUE(pixmap);
  const auto path = rounded_rect_path(3.25, 4.5, 50, 30.5, 7);
  ASSERT_TRUE(path);
  Painter painter(pixmap->view());
  ASSERT_TRUE(painter.fill_path(*path, Rgba{0, 0, 0, 255}));
  double covered = 0;
  for (int y = 0; y < 48; ++y) {
    for (int x = 0; x < 64; ++x) covered += pixmap->pixel(x, y)[3] / 255.0;
  }
  const double area = 50 * 30.5 - (4 - std::numbers::pi) * 49;
  // The corners are flattened into chords inside the curve, each within kFlatness of it.
  EXPECT_NEAR(covered, area, kFlatness * 2 * std::numbers::pi * 7);
  EXPECT_LT(covered, area);
}

TEST(RoundedRect, RefusesWhatHasNoArea) {
  EXPECT_FALSE(rounded_rect_path(0, 0, 0, 10, 2));
  EXPECT_FALSE(rounded_rect_path(0, 0, 10, -1, 2));
  EXPECT_FALSE(rounded_rect_path(0, std::nan(""), 10, 10, 2));
  EXPECT_FALSE(rounded_rect_path(0, 0, INFINITY, 10, 2));
}

}  // namespace
}  // namespace tessivo
