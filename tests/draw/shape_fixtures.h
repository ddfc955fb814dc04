#pragma once
// Shapes for the drawing tests and the benchmark: text labels with a coverage mask as the text
// tool makes them (a margin all round for the shadow), from a small stroke alphabet.

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "annotation/shape.h"
#include "draw/painter.h"
#include "draw/shapes.h"

namespace tessivo::test {

// Strokes of a letter in a 4 x 6 box, y down; letters without strokes make a space.
inline std::vector<std::vector<PointF>> letter_strokes(char c) {
  switch (c) {
    case 'A':
      return {{{0, 6}, {2, 0}, {4, 6}}, {{1, 3.5}, {3, 3.5}}};
    case 'E':
      return {{{4, 0}, {0, 0}, {0, 6}, {4, 6}}, {{0, 3}, {3, 3}}};
    case 'K':
      return {{{0, 0}, {0, 6}}, {{4, 0}, {0, 3.5}}, {{1.3, 2.6}, {4, 6}}};
    case 'R':
      return {{{0, 6}, {0, 0}, {3.2, 0}, {4, 0.8}, {4, 2.2}, {3.2, 3}, {0, 3}}, {{2, 3}, {4, 6}}};
    case 'H':
      return {{{0, 0}, {0, 6}}, {{4, 0}, {4, 6}}, {{0, 3}, {4, 3}}};
    case 'L':
      return {{{0, 0}, {0, 6}, {4, 6}}};
    case 'O':
      return {{{0, 0}, {4, 0}, {4, 6}, {0, 6}, {0, 0}}};
    case 'T':
      return {{{0, 0}, {4, 0}}, {{2, 0}, {2, 6}}};
    case 'X':
      return {{{0, 0}, {4, 6}}, {{4, 0}, {0, 6}}};
    default:
      return {};
  }
}

// A Text shape whose glyphs start at (x, y) as the text tool lays them out for `font_size`:
// the mask reaches its margin 2r + d + 1 beyond the glyphs on every side.
inline Shape text_label(std::string_view text, int32_t x, int32_t y, float font_size, Rgba colour) {
  const int32_t margin = 2 * text_shadow_radius(font_size) + text_shadow_offset(font_size) + 1;
  const double unit = font_size / 8.0;  // the letter box is 4 x 6 units
  const double advance = 6 * unit;
  const int glyph_width = std::max(1, int(std::ceil(advance * double(text.size()))));
  const int glyph_height = int(std::ceil(8 * unit));
  const int w = glyph_width + 2 * margin;
  const int h = glyph_height + 2 * margin;
  auto pixmap = Pixmap::create(w, h);
  Painter painter(pixmap->view());
  const Stroke pen = Stroke::solid(std::max(1.0, unit * 0.9), LineCap::Round, LineJoin::Round);
  for (size_t i = 0; i < text.size(); ++i) {
    const double left = margin + unit + advance * double(i);
    for (const auto& stroke : letter_strokes(text[i])) {
      PathBuilder b;
      b.move_to(left + stroke[0].x * unit, margin + unit + stroke[0].y * unit);
      for (size_t k = 1; k < stroke.size(); ++k) {
        b.line_to(left + stroke[k].x * unit, margin + unit + stroke[k].y * unit);
      }
      if (const auto path = b.finish()) painter.stroke_path(*path, pen, {0, 0, 0, 255});
    }
  }
  std::vector<uint8_t> mask(size_t(w) * h);
  for (size_t i = 0; i < mask.size(); ++i) mask[i] = pixmap->data()[i * 4 + 3];
  return {Text(std::string(text), std::move(mask), uint32_t(w), uint32_t(h), x - margin, y - margin,
               font_size),
          colour, font_size / 5};
}

}  // namespace tessivo::test
