#pragma once
// What the host benchmarks share: a desktop-like 3840x2160 screenshot, made once, and a
// reporter that keeps every benchmark's median for the ratios printed at the end.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "image/image.h"

namespace tessivo::bench {
namespace detail {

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
inline std::vector<std::vector<uint8_t>> make_glyphs(std::mt19937& rng) {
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

inline void draw_text_block(Painter& p, std::mt19937& rng,
                            const std::vector<std::vector<uint8_t>>& glyphs, int x0, int y0, int x1,
                            int y1, uint32_t ink) {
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

inline Image make_desktop() {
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

}  // namespace detail

// Windows, title bars, text, buttons, icons and a task bar on a gradient wallpaper.
inline const Image& desktop() {
  static const Image image = detail::make_desktop();
  return image;
}

// Keeps the median time (and the "bytes" counter) of every benchmark, by function name, for
// the ratios printed at the end.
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

}  // namespace tessivo::bench
