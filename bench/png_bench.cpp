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

#include "image/png.h"

namespace {

using tessivo::Image;

struct Painter {
  Image& image;
  void fill(int x0, int y0, int x1, int y1, uint32_t rgb) {
    x0 = std::max(x0, 0), y0 = std::max(y0, 0);
    x1 = std::min<int>(x1, image.width), y1 = std::min<int>(y1, image.height);
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) set(x, y, rgb);
    }
  }
  void set(int x, int y, uint32_t rgb) {
    uint8_t* p = &image.pixels[(std::size_t(y) * image.width + x) * 4];
    p[0] = rgb & 0xFF, p[1] = (rgb >> 8) & 0xFF, p[2] = (rgb >> 16) & 0xFF, p[3] = 255;
  }
  // Blends `ink` over what is there with coverage 0..255.
  void blend(int x, int y, uint32_t ink, int coverage) {
    if (x < 0 || y < 0 || x >= int(image.width) || y >= int(image.height)) return;
    uint8_t* p = &image.pixels[(std::size_t(y) * image.width + x) * 4];
    for (int k = 0; k < 3; ++k) {
      const int c = (ink >> (8 * k)) & 0xFF;
      p[k] = uint8_t((p[k] * (255 - coverage) + c * coverage + 127) / 255);
    }
  }
};

// Glyph-like cells (8 x 13, anti-aliased strokes) that lines of "text" repeat, as real text does.
std::vector<std::vector<uint8_t>> make_glyphs(std::mt19937& rng) {
  std::vector<std::vector<uint8_t>> glyphs(70, std::vector<uint8_t>(8 * 13, 0));
  for (auto& g : glyphs) {
    const int strokes = 2 + int(rng() % 3);
    for (int s = 0; s < strokes; ++s) {
      const bool vertical = rng() % 2;
      const int at = 1 + int(rng() % 6), from = int(rng() % 5), to = 6 + int(rng() % 6);
      for (int t = from; t < std::min(to, vertical ? 12 : 7); ++t) {
        const int x = vertical ? at : t, y = vertical ? t + 1 : at + 3;
        g[y * 8 + x] = 255;
        if (x + 1 < 8) g[y * 8 + x + 1] = std::max<uint8_t>(g[y * 8 + x + 1], 96);
        if (y + 1 < 13) g[(y + 1) * 8 + x] = std::max<uint8_t>(g[(y + 1) * 8 + x], 40);
      }
    }
  }
  return glyphs;
}

void draw_text_block(Painter& p, std::mt19937& rng, const std::vector<std::vector<uint8_t>>& glyphs,
                     int x0, int y0, int x1, int y1, uint32_t ink) {
  for (int y = y0; y + 13 <= y1; y += 19) {
    int x = x0;
    const int end = x0 + int((x1 - x0) * (0.5 + (rng() % 50) / 100.0));
    while (x + 8 <= end) {
      const int letters = 2 + int(rng() % 8);
      for (int l = 0; l < letters && x + 8 <= end; ++l, x += 8) {
        const auto& g = glyphs[rng() % glyphs.size()];
        for (int gy = 0; gy < 13; ++gy) {
          for (int gx = 0; gx < 8; ++gx) {
            if (g[gy * 8 + gx]) p.blend(x + gx, y + gy, ink, g[gy * 8 + gx]);
          }
        }
      }
      x += 5;
    }
  }
}

Image make_desktop() {
  Image image = Image::blank(3840, 2160);
  Painter p{image};
  std::mt19937 rng(20240601);
  // Wallpaper: a smooth vertical gradient.
  for (int y = 0; y < 2160; ++y) {
    const uint32_t g = 60 + y * 60 / 2160;
    p.fill(0, y, 3840, y + 1, (20u << 16) | (g << 8) | (g + 40));
  }
  const auto glyphs = make_glyphs(rng);
  for (int w = 0; w < 9; ++w) {
    const int x = int(rng() % 2800), y = int(rng() % 1400);
    const int width = 700 + int(rng() % 1200), height = 500 + int(rng() % 800);
    const uint32_t title = (rng() % 2) ? 0xF3F3F3 : 0x202020;
    const uint32_t client = (rng() % 3) ? 0xFFFFFF : 0x1E1E1E;
    const uint32_t ink = client == 0xFFFFFF ? 0x1A1A1A : 0xD4D4D4;
    p.fill(x - 1, y - 1, x + width + 1, y + height + 1, 0x707070);
    p.fill(x, y, x + width, y + 64, title);
    draw_text_block(p, rng, glyphs, x + 20, y + 24, x + 400, y + 40,
                    title == 0xF3F3F3 ? 0 : 0xFFFFFF);
    p.fill(x, y + 64, x + width, y + height, client);
    // A side bar, a few coloured buttons and icons.
    p.fill(x, y + 64, x + 240, y + height, client == 0xFFFFFF ? 0xF0F4F9 : 0x252526);
    draw_text_block(p, rng, glyphs, x + 16, y + 90, x + 220, y + height - 20, ink);
    for (int b = 0; b < 4; ++b) {
      const int bx = x + 280 + b * 140;
      p.fill(bx, y + 84, bx + 120, y + 120, 0x2F6FEB);
      draw_text_block(p, rng, glyphs, bx + 12, y + 95, bx + 108, y + 110, 0xFFFFFF);
    }
    for (int i = 0; i < 6; ++i) {
      const int ix = x + 280 + i * 56, iy = y + 140;
      for (int yy = 0; yy < 40; ++yy) {
        for (int xx = 0; xx < 40; ++xx) p.set(ix + xx, iy + yy, rng() & 0xFFFFFF);
      }
    }
    draw_text_block(p, rng, glyphs, x + 280, y + 200, x + width - 30, y + height - 20, ink);
  }
  p.fill(0, 2160 - 96, 3840, 2160, 0x1C1C1C);  // task bar
  draw_text_block(p, rng, glyphs, 3600, 2160 - 70, 3820, 2160 - 30, 0xFFFFFF);
  return image;
}

const Image& desktop() {
  static const Image image = make_desktop();
  return image;
}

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

// Keeps the median time and size of every benchmark for the ratios printed at the end.
class MedianReporter : public benchmark::ConsoleReporter {
 public:
  struct Median {
    double ms = 0;
    double bytes = 0;
  };
  std::map<std::string, Median> medians;

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.aggregate_name != "median") continue;
      const auto bytes = run.counters.find("bytes");
      medians[run.run_name.function_name] = {
          run.GetAdjustedRealTime(), bytes == run.counters.end() ? 0 : double(bytes->second)};
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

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
