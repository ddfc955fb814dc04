// The editor's shape layer on a 3840 x 2160 selection holding 100 shapes of every kind: the
// frames of a shape drag and of a growing stroke (composite rebuilt, the invalidated rectangle
// dimmed, blended and marked), a whole-picture frame, and a rebuild of the layer. Prints each
// median against the goal of 8 ms a frame and against a bare copy of one frame's bytes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "../tests/draw/shape_fixtures.h"
#include "draw/composite.h"
#include "draw/marks.h"
#include "draw/shape_layer.h"
#include "draw/shapes.h"
#include "selection/selection.h"

namespace tessivo {
namespace {

constexpr int kWidth = 3840;
constexpr int kHeight = 2160;
constexpr IntRect kPicture{0, 0, kWidth, kHeight};
constexpr double kScale = 1.5;
constexpr double kGoalMs = 8;

struct Random {
  std::mt19937 rng{7};
  double in(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); }
  float x() { return float(in(100, kWidth - 100)); }
  float y() { return float(in(100, kHeight - 100)); }
  Rgba colour() {
    const Rgba palette[] = {{229, 57, 53, 255},  {30, 136, 229, 255}, {67, 160, 71, 255},
                            {255, 235, 59, 255}, {0, 0, 0, 255},      {255, 255, 255, 255}};
    return palette[size_t(in(0, 6))];
  }
};

std::vector<ShapePoint> walk(Random& r, int points, double step) {
  std::vector<ShapePoint> p{{r.x(), r.y()}};
  double angle = r.in(0, 6.28);
  for (int i = 1; i < points; ++i) {
    angle += r.in(-0.35, 0.35);
    p.push_back(
        {float(p.back().x + step * std::cos(angle)), float(p.back().y + step * std::sin(angle))});
  }
  return p;
}

// Sizes as people annotate a 4K screenshot at 150 %: widths 6, brushes 18, boxes of a few
// hundred pixels, labels of 30 to 60 px type.
std::vector<Shape> scene_shapes() {
  Random r;
  std::vector<Shape> shapes;
  const float w = float(4 * kScale);
  for (int i = 0; i < 100; ++i) {
    const float x = r.x(), y = r.y();
    switch (i % 10) {
      case 0:
      case 1:
        shapes.push_back({Freehand(walk(r, int(r.in(60, 200)), 4)), r.colour(), w});
        break;
      case 2:
        shapes.push_back({Freehand(walk(r, 80, 6)), r.colour().with_alpha(110), 3 * w});
        break;
      case 3:
        shapes.push_back(
            {Line{x, y, float(x + r.in(-600, 600)), float(y + r.in(-400, 400))}, r.colour(), w});
        break;
      case 4:
      case 5:
        shapes.push_back(
            {Arrow{x, y, float(x + r.in(-700, 700)), float(y + r.in(-500, 500))}, r.colour(), w});
        break;
      case 6:
        shapes.push_back(
            {Rectangle{x, y, float(x + r.in(100, 900)), float(y + r.in(60, 500))}, r.colour(), w});
        break;
      case 7:
        shapes.push_back({FilledRectangle{x, y, float(x + r.in(80, 400)), float(y + r.in(20, 40))},
                          {0, 0, 0, 255},
                          w});
        break;
      case 8:
        shapes.push_back(
            {Ellipse{x, y, float(r.in(40, 300)), float(r.in(30, 200)), float(r.in(-3, 3))},
             r.colour(), w});
        break;
      default: {
        const char* words[] = {"LOOK HERE", "HELLO", "TEXT", "TAKE THAT"};
        shapes.push_back(test::text_label(words[i / 10 % 4], int32_t(x), int32_t(y),
                                          float((2 * r.in(2, 8) + 12) * kScale), r.colour()));
      }
    }
  }
  return shapes;
}

Pixmap frozen_screen() {
  Pixmap p = *Pixmap::create(kWidth, kHeight);
  for (int y = 0; y < kHeight; ++y) {
    uint8_t* row = p.view().row(y);
    for (int x = 0; x < kWidth; ++x) {
      const uint8_t px[4] = {uint8_t(x), uint8_t(y), uint8_t(x ^ y), 255};
      std::memcpy(row + x * 4, px, 4);
    }
  }
  return p;
}

struct Editor {
  std::vector<Shape> shapes = scene_shapes();
  Pixmap frozen = frozen_screen();
  Pixmap back = *Pixmap::create(kWidth, kHeight);
  Painter painter;
  std::optional<ShapeLayer> layer;
  bool dirty = false;

  // The paint of the invalidated rectangle: the frozen picture, the shapes, the marker.
  void paint(IntRect area, const Shape* selected) {
    area = area.intersection(kPicture);
    draw_overlay_dim(back.view(), frozen.view(), kPicture, area);
    const Pixmap& c = layer->composite();
    blit_premultiplied({back.data(), back.size_bytes()}, kWidth, c.view(), layer->origin_x(),
                       layer->origin_y(), area);
    if (selected) draw_shape_selection(back.view(), *selected, kScale);
  }
};

Editor& editor() {
  static Editor e;
  return e;
}

template <class G>
void move(G& g, float dx, float dy) {
  g = {g.x1 + dx, g.y1 + dy, g.x2 + dx, g.y2 + dy};
}

// A shape dragged 5 px a frame, back and forth: only it is drawn again, with `above` over it.
void drag_frame(benchmark::State& state, size_t index) {
  Editor& e = editor();
  std::vector<Shape> shapes = e.shapes;
  LayerScene scene{shapes, index, nullptr, false, nullptr};
  e.layer.reset();
  update_shape_layer(e.layer, e.dirty, scene, kPicture, e.painter);
  int frame = 0;
  for (auto _ : state) {
    const float d = (frame++ / 40) % 2 ? -5.f : 5.f;
    Shape& s = shapes[index];
    const IntRect before = s.bounds();
    std::visit(
        [&](auto& g) {
          using G = std::decay_t<decltype(g)>;
          if constexpr (std::is_same_v<G, Rectangle> || std::is_same_v<G, Arrow>) move(g, d, d / 2);
        },
        s.geometry);
    e.dirty = true;
    update_shape_layer(e.layer, e.dirty, scene, kPicture, e.painter);
    e.paint(rect_union(before, s.bounds()), &s);
    benchmark::ClobberMemory();
  }
}

// A pencil stroke growing by one point a frame, started anew every 400 points.
void stroke_frame(benchmark::State& state) {
  Editor& e = editor();
  Shape stroke{Freehand({{1800, 1000}}), {229, 57, 53, 255}, float(4 * kScale)};
  LayerScene scene{e.shapes, std::nullopt, &stroke, false, nullptr};
  e.layer.reset();
  update_shape_layer(e.layer, e.dirty, scene, kPicture, e.painter);
  Random r;
  double angle = 0;
  for (auto _ : state) {
    auto& f = std::get<Freehand>(stroke.geometry);
    if (f.points().size() >= 400) f = Freehand({{1800, 1000}});
    const IntRect before = stroke.bounds();
    angle += r.in(-0.3, 0.3);
    const ShapePoint last = f.points().back();
    f.append({float(last.x + 5 * std::cos(angle)), float(last.y + 5 * std::sin(angle))});
    e.dirty = true;
    update_shape_layer(e.layer, e.dirty, scene, kPicture, e.painter);
    e.paint(rect_union(before, stroke.bounds()), nullptr);
    benchmark::ClobberMemory();
  }
}

// Everything at once, as a frame that rebuilt the whole composite and repainted the whole
// picture would: base copied, the dragged shape and `above` over it, all blended.
void whole_frame(benchmark::State& state) {
  Editor& e = editor();
  const size_t index = 50;
  LayerScene scene{e.shapes, index, nullptr, false, nullptr};
  e.layer.reset();
  update_shape_layer(e.layer, e.dirty, scene, kPicture, e.painter);
  Pixmap composite = *Pixmap::create(kWidth, kHeight);
  for (auto _ : state) {
    copy_area(composite.view(), e.layer->base().view(), kPicture);
    e.painter.set_target(composite.view());
    draw_shape_offset(e.painter, e.shapes[index], 0, 0);
    composite_layer(composite.view(), e.layer->above()->view());
    draw_overlay_dim(e.back.view(), e.frozen.view(), kPicture, kPicture);
    blit_premultiplied({e.back.data(), e.back.size_bytes()}, kWidth, composite.view(), 0, 0,
                       kPicture);
    benchmark::ClobberMemory();
  }
}

// The layer made anew: 100 shapes rasterised into base (after an undo or the end of a drag).
void build_layer(benchmark::State& state) {
  Editor& e = editor();
  LayerScene scene{e.shapes, std::nullopt, nullptr, false, nullptr};
  for (auto _ : state) {
    e.layer.reset();
    update_shape_layer(e.layer, e.dirty, scene, kPicture, e.painter);
    benchmark::ClobberMemory();
  }
}

// The reference: one frame's bytes copied.
void copy_frame(benchmark::State& state) {
  Editor& e = editor();
  for (auto _ : state) {
    std::memcpy(e.back.data(), e.frozen.data(), e.back.size_bytes());
    benchmark::ClobberMemory();
  }
}

class GoalReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        medians_.emplace_back(run.run_name.function_name, run.GetAdjustedRealTime());
      }
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    double copy = 0;
    for (const auto& [name, ms] : medians_) {
      if (name == "copy_frame") copy = ms;
    }
    std::printf("\n%-22s %10s %10s %12s\n", "frame", "median ms", "goal/it", "it/copy");
    for (const auto& [name, ms] : medians_) {
      std::printf("%-22s %10.3f %10.2f %12.2f\n", name.c_str(), ms, kGoalMs / ms,
                  copy > 0 ? ms / copy : 0);
    }
  }

 private:
  std::vector<std::pair<std::string, double>> medians_;
};

void add(const char* name, std::function<void(benchmark::State&)> body) {
  benchmark::RegisterBenchmark(name, std::move(body))
      ->Unit(benchmark::kMillisecond)
      ->Repetitions(9)
      ->ReportAggregatesOnly(true);
}

}  // namespace
}  // namespace tessivo

int main(int argc, char** argv) {
  using namespace tessivo;
  const auto& shapes = editor().shapes;
  size_t big = 0, arrow = 0;  // the first large rectangle and the first arrow past the middle
  for (size_t i = 50; i < shapes.size() && (!big || !arrow); ++i) {
    if (!big && std::holds_alternative<Rectangle>(shapes[i].geometry)) big = i;
    if (!arrow && std::holds_alternative<Arrow>(shapes[i].geometry)) arrow = i;
  }
  add("drag_arrow", [arrow](benchmark::State& s) { drag_frame(s, arrow); });
  add("drag_rectangle", [big](benchmark::State& s) { drag_frame(s, big); });
  add("stroke_growing", stroke_frame);
  add("whole_picture_frame", whole_frame);
  add("build_layer", build_layer);
  add("copy_frame", copy_frame);
  benchmark::Initialize(&argc, argv);
  GoalReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
