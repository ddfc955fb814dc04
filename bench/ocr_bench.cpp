// The bitmap handed to the text recogniser: the bilinear doubling of a 1300 x 1300 selection
// against a plain nearest-neighbour doubling of the same picture in the same run (goal: at most
// 4 times its time), and the whole-factor shrink of a 7680 x 2160 picture (k = 3).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "ocr/ocr_bitmap.h"

namespace {

using tessivo::Image;

// Text-like content: light rows with dark strokes, so that no branch predicts it all.
Image make_picture(uint32_t w, uint32_t h) {
  Image image = Image::blank(w, h);
  std::mt19937 rng(20240611);
  for (uint32_t y = 0; y < h; ++y) {
    for (uint32_t x = 0; x < w; ++x) {
      uint8_t* p = &image.pixels[(std::size_t(y) * w + x) * 4];
      const bool ink = (y % 19) < 13 && (rng() % 5) == 0;
      const uint8_t v = ink ? uint8_t(rng() % 80) : uint8_t(230 + rng() % 26);
      p[0] = v, p[1] = v, p[2] = uint8_t(v + 10 * !ink), p[3] = 255;
    }
  }
  return image;
}

const Image& selection() {
  static const Image image = make_picture(1300, 1300);
  return image;
}

// Every pixel written as a 2 x 2 block: the cheapest doubling there is.
Image nearest_double(const Image& p) {
  Image out = Image::blank(2 * p.width, 2 * p.height);
  const std::size_t row = std::size_t(2) * p.width * 4;
  for (uint32_t y = 0; y < p.height; ++y) {
    const uint8_t* source = p.pixels.data() + std::size_t(y) * p.width * 4;
    uint8_t* target = out.pixels.data() + std::size_t(2) * y * row;
    for (uint32_t x = 0; x < p.width; ++x) {
      std::memcpy(target + std::size_t(x) * 8, source + std::size_t(x) * 4, 4);
      std::memcpy(target + std::size_t(x) * 8 + 4, source + std::size_t(x) * 4, 4);
    }
    std::memcpy(target + row, target, row);
  }
  return out;
}

void BM_BilinearDouble(benchmark::State& state) {
  for (auto _ : state) {
    Image out = tessivo::double_picture(selection());
    benchmark::DoNotOptimize(out.pixels.data());
  }
}

void BM_NearestDouble(benchmark::State& state) {
  for (auto _ : state) {
    Image out = nearest_double(selection());
    benchmark::DoNotOptimize(out.pixels.data());
  }
}

void BM_Shrink7680x2160(benchmark::State& state) {
  static const Image wide = make_picture(7680, 2160);
  const auto scale = tessivo::ocr_scale(wide.width, wide.height, 2600);
  for (auto _ : state) {
    Image out = tessivo::shrink_picture(wide, scale.shrink);
    benchmark::DoNotOptimize(out.pixels.data());
  }
}

constexpr int repetitions = 9;
BENCHMARK(BM_BilinearDouble)->Unit(benchmark::kMillisecond)->Repetitions(repetitions);
BENCHMARK(BM_NearestDouble)->Unit(benchmark::kMillisecond)->Repetitions(repetitions);
BENCHMARK(BM_Shrink7680x2160)->Unit(benchmark::kMillisecond)->Repetitions(repetitions);

// Keeps each benchmark's median for the ratio printed at the end.
class MedianTimes : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> ms;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.aggregate_name == "median")
        ms[run.run_name.function_name] = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  selection();
  MedianTimes reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double bilinear = reporter.ms["BM_BilinearDouble"];
  const double nearest = reporter.ms["BM_NearestDouble"];
  std::printf("\nMedians:\n");
  std::printf("%-48s %8.2f ms\n", "bilinear doubling, 1300x1300 -> 2600x2600", bilinear);
  std::printf("%-48s %8.2f ms\n", "nearest-neighbour doubling, the same", nearest);
  if (nearest > 0) std::printf("  ratio %.2f (goal: at most 4)\n", bilinear / nearest);
  std::printf("%-48s %8.2f ms\n", "shrink 7680x2160 by 3 -> 2560x720",
              reporter.ms["BM_Shrink7680x2160"]);
  benchmark::Shutdown();
  return 0;
}
