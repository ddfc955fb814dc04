// Our rasteriser against AGG on the same fills, strokes, joins, caps, dashes and curves.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>

#include "agg_reference.h"
#include "draw/painter.h"
#include "draw_test_util.h"
#include "test_png.h"

namespace tessivo {
namespace {

constexpr int kSize = 160;

enum class Edges {
  Straight,  // polygons: both must agree to the rounding of the coverage
  Curved,    // curves, round caps and joins: the flattening differs
};

struct Case {
  const char* name;
  Edges edges;
  std::function<std::optional<Path>()> path;
  std::optional<Stroke> stroke;  // none: a fill
  Rgba colour = Rgba{30, 144, 255, 255};
  Transform transform = {};
};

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

Stroke stroke(double width, LineCap cap, LineJoin join, std::vector<double> dashes = {},
              double offset = 0) {
  Stroke s = Stroke::solid(width, cap, join);
  s.dashes = std::move(dashes);
  s.dash_offset = offset;
  return s;
}

Path star() {
  PathBuilder b;
  for (int i = 0; i < 5; ++i) {
    const double a = -std::numbers::pi / 2 + i * 4 * std::numbers::pi / 5;
    const double x = 80 + 65 * std::cos(a), y = 82 + 65 * std::sin(a);
    if (i == 0) {
      b.move_to(x, y);
    } else {
      b.line_to(x, y);
    }
  }
  b.close();
  return *b.finish();
}

Path zigzag() {
  return polyline({{12.3, 140.2}, {40.7, 22.9}, {71.1, 131.6}, {103.4, 30.8}, {147.9, 118.3}});
}

Path curve() {
  PathBuilder b;
  b.move_to(14.2, 120.5);
  b.cubic_to(30, -20, 140, 190, 146.1, 30.4);
  b.quad_to(90, 5, 40.2, 60.7);
  return *b.finish();
}

const Case kCases[] = {
    {"star fill (self-crossing, non-zero)", Edges::Straight, star, std::nullopt},
    {"fractional rectangle", Edges::Straight, [] { return rect_path(10.3, 20.71, 117.25, 90.6); },
     std::nullopt},
    {"rotated rectangle", Edges::Straight, [] { return rect_path(-40, -25, 80, 50); }, std::nullopt,
     Rgba{200, 40, 40, 255}, Transform::rotate(0.4).then(Transform::translate(80, 80))},
    {"half-transparent polygon", Edges::Straight,
     [] {
       return polyline({{5, 5}, {150, 40.5}, {60.25, 150}, {100, 70}}, true);
     },
     std::nullopt, Rgba{20, 200, 90, 120}},
    {"hairline 0.7 butt miter", Edges::Straight, zigzag,
     stroke(0.7, LineCap::Butt, LineJoin::Miter)},
    {"1 px butt miter", Edges::Straight, zigzag, stroke(1, LineCap::Butt, LineJoin::Miter)},
    {"7.3 px butt miter", Edges::Straight, zigzag, stroke(7.3, LineCap::Butt, LineJoin::Miter)},
    {"closed polygon, miters at the start", Edges::Straight,
     [] {
       return polyline({{20.5, 20.5}, {140.2, 30.1}, {100.9, 139.6}, {30.3, 110.4}}, true);
     },
     stroke(9, LineCap::Butt, LineJoin::Miter)},
    {"miter limit cuts a sharp turn", Edges::Straight,
     [] {
       return polyline({{10, 60}, {150, 80}, {10, 100}});
     },
     stroke(6, LineCap::Butt, LineJoin::Miter)},
    {"dashes with butt caps", Edges::Straight, zigzag,
     stroke(3.5, LineCap::Butt, LineJoin::Miter, {12, 5, 3, 5}, 4)},
    {"dashed closed rectangle", Edges::Straight, [] { return rect_path(20.5, 30.5, 110, 90); },
     stroke(2, LineCap::Butt, LineJoin::Miter, {8, 6})},
    {"non-uniform scale widens strokes", Edges::Straight,
     [] {
       return polyline({{5, 10}, {30, 40}, {60, 12}});
     },
     stroke(2, LineCap::Butt, LineJoin::Miter), Rgba{90, 60, 200, 200}, Transform::scale(2.4, 3.1)},
    {"circle fill", Edges::Curved, [] { return circle_path(80.3, 79.6, 61.7); }, std::nullopt},
    {"rotated oval fill", Edges::Curved, [] { return oval_path(-70, -30, 140, 60); }, std::nullopt,
     Rgba{250, 180, 20, 255}, Transform::rotate(-0.7).then(Transform::translate(80, 80))},
    {"round caps and joins", Edges::Curved, zigzag, stroke(9.5, LineCap::Round, LineJoin::Round)},
    {"thin round stroke", Edges::Curved, zigzag, stroke(1.3, LineCap::Round, LineJoin::Round)},
    {"cubic and quadratic curves", Edges::Curved, curve,
     stroke(4.2, LineCap::Butt, LineJoin::Round)},
    {"thick curve", Edges::Curved, curve, stroke(17, LineCap::Round, LineJoin::Round)},
    {"dashed curve with round caps", Edges::Curved, curve,
     stroke(3, LineCap::Round, LineJoin::Round, {10, 7}, 2.5)},
    {"ring under a rotation", Edges::Curved, [] { return oval_path(-60, -40, 120, 80); },
     stroke(5, LineCap::Butt, LineJoin::Miter), Rgba{0, 0, 0, 160},
     Transform::rotate(1.1).then(Transform::translate(80, 80))},
};

// Starts both pixmaps from the same background: transparent on the left, an opaque pattern
// on the right, so that blending over both is compared.
void paint_background(Pixmap& p) {
  for (int y = 0; y < kSize; ++y) {
    for (int x = kSize / 2; x < kSize; ++x) {
      uint8_t* q = p.view().pixel(x, y);
      q[0] = uint8_t(x * 3);
      q[1] = uint8_t(y * 5);
      q[2] = uint8_t((x + y) * 2);
      q[3] = 255;
    }
  }
}

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class AgainstAgg : public ::testing::TestWithParam<Case> {};

TEST_P(AgainstAgg, AgreesPixelByPixel) {
  const Case& c = GetParam();
  auto ours = test::make_pixmap(kSize, kSize);
  auto theirs = test::make_pixmap(kSize, kSize);
  paint_background(ours);
  paint_background(theirs);
  const auto background = ours.clone();
  const auto path = c.path();
  ASSERT_TRUE(path);
  Painter painter(ours.view());
  test::AggCanvas agg(theirs.view());
  if (c.stroke) {
    ASSERT_TRUE(painter.stroke_path(*path, *c.stroke, c.colour, c.transform));
    agg.stroke(*path, *c.stroke, c.colour, c.transform);
  } else {
    ASSERT_TRUE(painter.fill_path(*path, c.colour, c.transform));
    agg.fill(*path, c.colour, c.transform);
  }
  int worst = 0;
  std::pair<int, int> worst_at{};
  double total = 0;
  int touched = 0;
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const uint8_t* a = ours.pixel(x, y);
      const uint8_t* b = theirs.pixel(x, y);
      const uint8_t* bg = background->pixel(x, y);
      if (std::memcmp(a, bg, 4) == 0 && std::memcmp(b, bg, 4) == 0) continue;
      ++touched;
      for (int i = 0; i < 4; ++i) {
        const int d = std::abs(a[i] - b[i]);
        if (d > worst) {
          worst_at = {x, y};
        }
        worst = std::max(worst, d);
        total += d / 4.0;
      }
    }
  }
  ASSERT_GT(touched, 50) << c.name;
  const double mean = total / touched;
  std::string file;
  for (const char* s = c.name; *s; ++s) file += std::isalnum(uint8_t(*s)) ? *s : '-';
  test::write_png("agg-ours-" + file + ".png", ours.view());
  test::write_png("agg-agg-" + file + ".png", theirs.view());
  RecordProperty("worst", worst);
  RecordProperty("mean_x1000", int(mean * 1000));
  if (c.edges == Edges::Straight) {
    EXPECT_LE(worst, 2) << c.name << " (mean " << mean << ")";
  } else {
    EXPECT_LT(mean, 1.0) << c.name << " (worst " << worst << ")";
    EXPECT_LE(worst, 16) << c.name << " (mean " << mean << ")";
  }
  std::printf("%-40s worst %2d at %d,%d  mean %.3f over %d px\n", c.name, worst, worst_at.first,
              worst_at.second, mean, touched);
}

INSTANTIATE_TEST_SUITE_P(Table, AgainstAgg, ::testing::ValuesIn(kCases));

}  // namespace
}  // namespace tessivo
