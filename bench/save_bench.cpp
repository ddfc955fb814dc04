// The picture every way out of the editor starts from (the editor's render: the selection cut
// from the frozen screen with the committed shapes composited on it), for a 3840 x 2160
// selection holding 100 shapes, against the two steps it cannot avoid, measured alone in the
// same run: the shape layer rebuilt from the same shapes, and one crop of the frozen picture.
// Prints both medians in milliseconds and their ratio against the goal of at most 1.2.
//
// Pictures this large cost as much in fresh memory as in drawing, so the allocator's habits
// decide much of the figure. Both sides are measured twice: with every block of this size
// mapped anew and given back when freed, as Windows' heap does for blocks above half a
// megabyte (the program's case, and the goal's), and with the blocks kept and reused.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "draw/render.h"
#include "draw/shape_layer.h"
#include "editor_scene.h"
#include "image/image.h"
#include "medians.h"

namespace tessivo {
namespace {

using namespace bench;

constexpr double kGoalRatio = 1.2;

const std::vector<Shape>& shapes() {
  static const std::vector<Shape> made = scene_shapes();
  return made;
}

// The frozen screen of the scene as the editor holds it.
const Image& frozen() {
  static const Image image = [] {
    const Pixmap screen = frozen_screen();
    Image made = Image::blank(kWidth, kHeight);
    std::memcpy(made.pixels.data(), screen.data(), made.pixels.size());
    return made;
  }();
  return image;
}

// How the allocator hands out the pictures' blocks.
enum class Memory { Fresh, Reused };

void use(Memory memory) {
  if (memory == Memory::Fresh) {
    mallopt(M_MMAP_MAX, 1 << 16);
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
  } else {
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
  }
}

void render(benchmark::State& state, Memory memory) {
  use(memory);
  for (auto _ : state) {
    std::optional<Image> picture = render_selection(frozen(), kPicture, shapes());
    benchmark::DoNotOptimize(picture);
  }
}

void layer_and_crop(benchmark::State& state, Memory memory) {
  use(memory);
  const LayerScene layered{shapes(), std::nullopt, nullptr, false, nullptr};
  Painter painter;
  std::optional<ShapeLayer> layer;
  bool dirty = false;
  for (auto _ : state) {
    layer.reset();
    update_shape_layer(layer, dirty, layered, kPicture, painter);
    Image picture = frozen().crop(kPicture);
    benchmark::DoNotOptimize(picture);
    benchmark::DoNotOptimize(layer);
  }
}

class RatioToGoal : public MedianReporter {
 public:
  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const char* memory : {"fresh", "reused"}) {
      const double ours = medians_[std::string("render/") + memory];
      const double floor = medians_[std::string("layer_and_crop/") + memory];
      std::printf("%-6s memory: render %.2f ms, layer rebuild and crop %.2f ms: %.3fx%s\n", memory,
                  ours, floor, floor > 0 ? ours / floor : 0.0,
                  std::string_view(memory) == "fresh" ? " (goal at most 1.2x)" : "");
    }
  }
};

}  // namespace
}  // namespace tessivo

int main(int argc, char** argv) {
  using namespace tessivo;
  for (const auto& [name, memory] :
       {std::pair{"fresh", Memory::Fresh}, {"reused", Memory::Reused}}) {
    for (const auto& [what, body] :
         {std::pair{"render/", &render}, {"layer_and_crop/", &layer_and_crop}}) {
      benchmark::RegisterBenchmark((std::string(what) + name).c_str(), body, memory)
          ->Unit(benchmark::kMillisecond)
          ->Repetitions(9)
          ->ReportAggregatesOnly(true);
    }
  }
  benchmark::Initialize(&argc, argv);
  RatioToGoal reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
