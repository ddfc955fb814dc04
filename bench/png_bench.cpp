// PNG encoding of a 3840x2160 desktop-like screenshot against libpng with zlib level 1 and
// adaptive filtering, measured in the same run. Prints the medians, the sizes and the ratios
// (goal: at most 0.15 of libpng's time at no more than 0.85 of its size, with the bands on every
// core). The encoder in one band (one thread) is measured beside it; for the one-core figure
// run the whole program under `taskset -c 0`.
#include <benchmark/benchmark.h>
#include <libdeflate.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "host_support.h"
#include "image/png.h"

namespace {

using tessivo::Image;
using tessivo::bench::desktop;
using tessivo::bench::MedianReporter;

std::vector<uint8_t> libpng_encode(const Image& image) {
  std::vector<uint8_t> out;
  out.reserve(16 << 20);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep data, png_size_t size) {
        auto* v = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
        v->insert(v->end(), data, data + size);
      },
      [](png_structp) {});
  png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 1);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
  png_write_info(png, info);
  png_set_bgr(png);
  png_set_filler(png, 0, PNG_FILLER_AFTER);  // the alpha byte is dropped on writing
  for (uint32_t y = 0; y < image.height; ++y) {
    png_write_row(png, image.pixels.data() + std::size_t(y) * image.width * 4);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// `encode` is one of the encoder's entry points on the desktop picture.
template <typename Encode>
void measure_encoder(benchmark::State& state, Encode encode) {
  std::size_t size = 0;
  for (auto _ : state) {
    auto png = encode(desktop());
    if (!png) state.SkipWithError(png.error().text().c_str());
    size = png ? png->size() : 0;
    benchmark::DoNotOptimize(png);
  }
  state.counters["bytes"] = double(size);
}

void BM_EncodePng(benchmark::State& state) {
  measure_encoder(state, [](const Image& image) { return tessivo::encode_png(image); });
}

void BM_EncodePngOneBand(benchmark::State& state) {
  measure_encoder(state, [](const Image& image) { return tessivo::encode_png_in_bands(image, 1); });
}

void BM_LibpngLevel1(benchmark::State& state) {
  std::size_t size = 0;
  for (auto _ : state) {
    auto png = libpng_encode(desktop());
    size = png.size();
    benchmark::DoNotOptimize(png);
  }
  state.counters["bytes"] = double(size);
}

// The two deflates alone, on the filtered data of our own encoder (taken back out of its IDAT).
const std::vector<uint8_t>& filtered_data() {
  static const std::vector<uint8_t> data = [] {
    const std::vector<uint8_t> png = *tessivo::encode_png(desktop());
    std::vector<uint8_t> zlib;
    for (std::size_t at = 8; at + 12 <= png.size();) {
      const uint32_t length =
          uint32_t(png[at]) << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3];
      if (std::string(png.begin() + at + 4, png.begin() + at + 8) == "IDAT") {
        zlib.insert(zlib.end(), png.begin() + at + 8, png.begin() + at + 8 + length);
      }
      at += 12 + length;
    }
    std::vector<uint8_t> raw(std::size_t(desktop().width * 3 + 1) * desktop().height);
    uLongf raw_size = raw.size();
    uncompress(raw.data(), &raw_size, zlib.data(), zlib.size());
    return raw;
  }();
  return data;
}

void BM_DeflateZlibLevel1(benchmark::State& state) {
  const auto& data = filtered_data();
  std::vector<uint8_t> out(compressBound(data.size()));
  uLongf size = 0;
  for (auto _ : state) {
    size = out.size();
    compress2(out.data(), &size, data.data(), data.size(), 1);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = double(size);
}

void BM_DeflateLibdeflateLevel1(benchmark::State& state) {
  const auto& data = filtered_data();
  libdeflate_compressor* c = libdeflate_alloc_compressor(1);
  std::vector<uint8_t> out(libdeflate_zlib_compress_bound(c, data.size()));
  std::size_t size = 0;
  for (auto _ : state) {
    size = libdeflate_zlib_compress(c, data.data(), data.size(), out.data(), out.size());
    benchmark::DoNotOptimize(out.data());
  }
  libdeflate_free_compressor(c);
  state.counters["bytes"] = double(size);
}

constexpr int repetitions = 9;
BENCHMARK(BM_EncodePng)->Unit(benchmark::kMillisecond)->Repetitions(repetitions);
BENCHMARK(BM_EncodePngOneBand)->Unit(benchmark::kMillisecond)->Repetitions(repetitions);
BENCHMARK(BM_LibpngLevel1)->Unit(benchmark::kMillisecond)->Repetitions(repetitions);
BENCHMARK(BM_DeflateZlibLevel1)->Unit(benchmark::kMillisecond)->Repetitions(repetitions);
BENCHMARK(BM_DeflateLibdeflateLevel1)->Unit(benchmark::kMillisecond)->Repetitions(repetitions);

void print_ratio(const MedianReporter& r, const char* ours, const char* reference,
                 const char* ours_label, const char* reference_label) {
  const auto a = r.medians.find(ours), b = r.medians.find(reference);
  if (a == r.medians.end() || b == r.medians.end() || b->second.ms == 0 || b->second.bytes == 0)
    return;
  std::printf("%-44s %9.2f ms %11.0f bytes\n", ours_label, a->second.ms, a->second.bytes);
  std::printf("%-44s %9.2f ms %11.0f bytes\n", reference_label, b->second.ms, b->second.bytes);
  std::printf("  time ratio %.3f, size ratio %.3f\n\n", a->second.ms / b->second.ms,
              a->second.bytes / b->second.bytes);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  desktop();
  MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nMedians (3840x2160, %u bands, %u cores):\n",
              tessivo::png_band_count(desktop().width, desktop().height),
              std::thread::hardware_concurrency());
  print_ratio(reporter, "BM_EncodePng", "BM_LibpngLevel1", "encode_png",
              "libpng, zlib level 1, adaptive filtering");
  print_ratio(reporter, "BM_EncodePngOneBand", "BM_LibpngLevel1", "encode_png in one band",
              "libpng, zlib level 1, adaptive filtering");
  print_ratio(reporter, "BM_DeflateLibdeflateLevel1", "BM_DeflateZlibLevel1",
              "deflate alone: libdeflate level 1", "deflate alone: zlib level 1");
  benchmark::Shutdown();
  return 0;
}
