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

#include "draw/composite.h"
#include "draw/marks.h"
#include "draw/shape_layer.h"
#include "draw/shapes.h"
#include "editor_scene.h"
#include "medians.h"
#include "selection/selection.h"

namespace tessivo {
namespace {

using namespace bench;

constexpr double kGoalMs = 8;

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

class GoalReporter : public MedianReporter {
 public:
  void Finalize() override {
    ConsoleReporter::Finalize();
    const double copy = medians_["copy_frame"];
    std::printf("\n%-22s %10s %10s %12s\n", "frame", "median ms", "goal/it", "it/copy");
    for (const auto& [name, ms] : medians_) {
      std::printf("%-22s %10.3f %10.2f %12.2f\n", name.c_str(), ms, kGoalMs / ms,
                  copy > 0 ? ms / copy : 0);
    }
  }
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
