#pragma once
// Small helpers of the rasteriser tests.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <optional>

#include "draw/painter.h"
#include "draw/pixmap.h"

namespace tessivo::test {

inline Pixmap make_pixmap(int width, int height) {
  auto p = Pixmap::create(width, height);
  EXPECT_TRUE(p);
  return std::move(*p);
}

// A background no drawing produces by chance: pixels untouched by a shape keep it.
inline constexpr uint32_t kSentinel = 0x5A3C1E7Fu;

inline void fill_words(Pixmap& p, uint32_t word) {
  for (size_t i = 0; i < p.size_bytes(); i += 4) std::memcpy(p.data() + i, &word, 4);
}

inline uint32_t word_at(const Pixmap& p, int x, int y) {
  uint32_t w;
  std::memcpy(&w, p.pixel(x, y), 4);
  return w;
}

inline uint8_t alpha_at(const Pixmap& p, int x, int y) { return p.pixel(x, y)[3]; }

// The covered area, in pixels, of a shape drawn opaque on a transparent pixmap. A coverage
// byte c below 255 stands for an area in [c / 256, (c + 1) / 256).
inline double covered_area(const Pixmap& p) {
  double sum = 0;
  for (int y = 0; y < p.height(); ++y) {
    for (int x = 0; x < p.width(); ++x) {
      const int c = alpha_at(p, x, y);
      sum += c == 255 ? 1 : c == 0 ? 0 : (c + 0.5) / 256;
    }
  }
  return sum;
}

inline constexpr Rgba kBlack{0, 0, 0, 255};

}  // namespace tessivo::test
