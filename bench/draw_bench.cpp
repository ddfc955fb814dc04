// The rasteriser against AGG on the same strokes and fills over a 3840 x 2160 pixmap.
// Prints the median time of each and the ratio AGG / ours (above 1: ours is faster).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "../tests/draw/agg_reference.h"
#include "draw/painter.h"
#include "medians.h"

namespace tessivo {
namespace {

constexpr int kWidth = 3840;
constexpr int kHeight = 2160;

struct Item {
  Path path;
  std::optional<Stroke> stroke;  // none: a fill
  Rgba colour;
  agg::path_storage agg_path;
};

using Scene = std::vector<Item>;

Item make_item(Path path, std::optional<Stroke> stroke, Rgba colour) {
  agg::path_storage converted = test::AggCanvas::to_agg(path);
  return {std::move(path), std::move(stroke), colour, std::move(converted)};
}

struct Random {
  std::mt19937 rng{2024};
  double in(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); }
  Rgba colour() {
    return {uint8_t(in(0, 255)), uint8_t(in(0, 255)), uint8_t(in(0, 255)), uint8_t(in(90, 255))};
  }
  PointF point() { return {in(-100, kWidth + 100), in(-100, kHeight + 100)}; }
};

Stroke stroke_of(Random& r, bool round) {
  return Stroke::solid(r.in(1, 20), round ? LineCap::Round : LineCap::Butt,
                       round ? LineJoin::Round : LineJoin::Miter);
}

// Polylines of 2 to 12 straight segments, butt or round.
Scene strokes() {
  Random r;
  Scene scene;
  for (int i = 0; i < 400; ++i) {
    PathBuilder b;
    PointF p = r.point();
    b.move_to(p.x, p.y);
    const int n = 2 + i % 11;
    for (int k = 0; k < n; ++k) {
      p = {p.x + r.in(-300, 300), p.y + r.in(-300, 300)};
      b.line_to(p.x, p.y);
    }
    scene.push_back(make_item(*b.finish(), stroke_of(r, i % 2 == 0), r.colour()));
  }
  return scene;
}

// Cubic and quadratic curves, as freehand strokes and arrows leave them.
Scene curves() {
  Random r;
  Scene scene;
  for (int i = 0; i < 300; ++i) {
    PathBuilder b;
    PointF p = r.point();
    b.move_to(p.x, p.y);
    for (int k = 0; k < 4; ++k) {
      const PointF c1{p.x + r.in(-400, 400), p.y + r.in(-400, 400)};
      const PointF c2{p.x + r.in(-400, 400), p.y + r.in(-400, 400)};
      p = {p.x + r.in(-400, 400), p.y + r.in(-400, 400)};
      if (k % 2 == 0) {
        b.cubic_to(c1.x, c1.y, c2.x, c2.y, p.x, p.y);
      } else {
        b.quad_to(c1.x, c1.y, p.x, p.y);
      }
    }
    scene.push_back(make_item(*b.finish(), stroke_of(r, i % 3 != 0), r.colour()));
  }
  return scene;
}

// A freehand stroke: a chain of quadratic curves through many close points.
Scene freehand() {
  Random r;
  Scene scene;
  for (int i = 0; i < 60; ++i) {
    PathBuilder b;
    PointF p = r.point();
    PointF v{r.in(-6, 6), r.in(-6, 6)};
    b.move_to(p.x, p.y);
    for (int k = 0; k < 300; ++k) {
      v = {v.x + r.in(-1.5, 1.5), v.y + r.in(-1.5, 1.5)};
      const PointF c{p.x + v.x, p.y + v.y};
      p = {c.x + v.x / 2, c.y + v.y / 2};
      b.quad_to(c.x, c.y, p.x, p.y);
    }
    scene.push_back(make_item(*b.finish(), stroke_of(r, true), r.colour()));
  }
  return scene;
}

Scene dashes() {
  Random r;
  Scene scene;
  for (int i = 0; i < 200; ++i) {
    PathBuilder b;
    const PointF p = r.point();
    if (i % 2 == 0) {
      b.add_rect(p.x, p.y, r.in(50, 900), r.in(50, 600));
    } else {
      b.move_to(p.x, p.y);
      b.cubic_to(p.x + r.in(-500, 500), p.y + r.in(-500, 500), p.x + r.in(-500, 500),
                 p.y + r.in(-500, 500), p.x + r.in(-500, 500), p.y + r.in(-500, 500));
    }
    Stroke s = stroke_of(r, i % 4 == 1);
    s.width = r.in(1, 6);
    s.dashes = {r.in(3, 20), r.in(2, 12)};
    s.dash_offset = r.in(0, 10);
    scene.push_back(make_item(*b.finish(), s, r.colour()));
  }
  return scene;
}

Scene fills() {
  Random r;
  Scene scene;
  for (int i = 0; i < 300; ++i) {
    const PointF p = r.point();
    const double size = r.in(4, 700);
    std::optional<Path> path;
    if (i % 3 == 0) path = circle_path(p.x, p.y, size / 2);
    if (i % 3 == 1) path = oval_path(p.x, p.y, size, r.in(4, 500));
    if (i % 3 == 2) {
      PathBuilder b;
      b.move_to(p.x, p.y);
      for (int k = 0; k < 6; ++k) b.line_to(p.x + r.in(-size, size), p.y + r.in(-size, size));
      b.close();
      path = b.finish();
    }
    scene.push_back(make_item(*path, std::nullopt, r.colour()));
  }
  return scene;
}

const std::map<std::string, Scene>& scenes() {
  static const std::map<std::string, Scene> all = {
      {"strokes", strokes()}, {"curves", curves()}, {"freehand", freehand()},
      {"dashes", dashes()},   {"fills", fills()},
  };
  return all;
}

Pixmap& target() {
  static Pixmap pixmap = *Pixmap::create(kWidth, kHeight);
  return pixmap;
}

void ours(benchmark::State& state, const std::string& name) {
  const Scene& scene = scenes().at(name);
  Painter painter(target().view());
  for (auto _ : state) {
    for (const Item& item : scene) {
      if (item.stroke) {
        painter.stroke_path(item.path, *item.stroke, item.colour);
      } else {
        painter.fill_path(item.path, item.colour);
      }
    }
    benchmark::ClobberMemory();
  }
}

void theirs(benchmark::State& state, const std::string& name, double fineness) {
  Scene& scene = const_cast<Scene&>(scenes().at(name));
  test::AggCanvas canvas(target().view(), fineness);
  for (auto _ : state) {
    for (Item& item : scene) {
      if (item.stroke) {
        canvas.stroke(item.agg_path, *item.stroke, item.colour);
      } else {
        canvas.fill(item.agg_path, item.colour);
      }
    }
    benchmark::ClobberMemory();
  }
}

// Prints the ratios after the usual table.
class RatioReporter : public bench::MedianReporter {
 public:
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\n%-10s %12s %12s %8s %12s %8s\n", "scene", "ours ms", "agg ms", "agg/ours",
                "agg-fine ms", "fine/ours");
    for (const auto& [name, scene] : scenes()) {
      const double o = medians_["ours/" + name];
      const double a = medians_["agg/" + name];
      const double f = medians_["agg_fine/" + name];
      if (o <= 0) continue;
      std::printf("%-10s %12.2f %12.2f %8.2f %12.2f %8.2f\n", name.c_str(), o, a, a / o, f, f / o);
    }
  }
};

}  // namespace
}  // namespace tessivo

int main(int argc, char** argv) {
  using namespace tessivo;
  for (const auto& [name, scene] : scenes()) {
    const std::string n = name;
    benchmark::RegisterBenchmark(("ours/" + n).c_str(), [n](benchmark::State& s) { ours(s, n); })
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(7)
        ->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark(("agg/" + n).c_str(),
                                 [n](benchmark::State& s) { theirs(s, n, 1); })
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(7)
        ->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark(("agg_fine/" + n).c_str(),
                                 [n](benchmark::State& s) { theirs(s, n, test::kFineness); })
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(7)
        ->ReportAggregatesOnly(true);
  }
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
