#pragma once
// The scene the editor's benchmarks share: a 3840 x 2160 screen at 150 % and 100 shapes of
// every kind, the same on every run.

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "../tests/draw/shape_fixtures.h"
#include "annotation/shape.h"
#include "base/rect.h"
#include "draw/pixmap.h"

namespace tessivo::bench {

constexpr int kWidth = 3840;
constexpr int kHeight = 2160;
constexpr IntRect kPicture{0, 0, kWidth, kHeight};
constexpr double kScale = 1.5;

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

inline std::vector<ShapePoint> walk(Random& r, int points, double step) {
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
inline std::vector<Shape> scene_shapes() {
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

inline Pixmap frozen_screen() {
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

}  // namespace tessivo::bench
