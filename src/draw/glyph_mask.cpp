#include "draw/glyph_mask.h"

#include <algorithm>

namespace tessivo {

namespace {

// One mask byte over one pixel, in the integer steps the text shapes are specified in.
inline void blend_pixel(uint8_t* p, uint32_t coverage, Rgba colour) {
  const uint32_t a = coverage * colour.a / 255;
  const uint32_t rest = 255 - a;
  p[0] = uint8_t(a * colour.b / 255 + (p[0] * rest + 127) / 255);
  p[1] = uint8_t(a * colour.g / 255 + (p[1] * rest + 127) / 255);
  p[2] = uint8_t(a * colour.r / 255 + (p[2] * rest + 127) / 255);
  p[3] = uint8_t(a + (p[3] * rest + 127) / 255);
}

// A sliding sum of 2r + 1 samples over `count` samples `step` apart.
void blur_line(const uint8_t* in, uint8_t* out, size_t count, size_t step, uint64_t radius) {
  const uint64_t window = 2 * radius + 1;
  const auto at = [&](uint64_t i) -> uint64_t { return i < count ? in[i * step] : 0; };
  uint64_t sum = 0;
  for (uint64_t i = 0; i <= radius && i < count; ++i) sum += at(i);
  for (uint64_t i = 0; i < count; ++i) {
    out[i * step] = uint8_t(sum / window);
    sum += at(i + radius + 1);
    if (i >= radius) sum -= at(i - radius);
  }
}

// Columns walked row by row, so that the mask is read in memory order.
void blur_columns(const uint8_t* in, uint8_t* out, size_t width, size_t height, uint64_t radius) {
  const uint64_t window = 2 * radius + 1;
  std::vector<uint64_t> sums(width, 0);
  const auto add_row = [&](uint64_t row, bool add) {
    if (row >= height) return;
    const uint8_t* r = in + row * width;
    for (size_t x = 0; x < width; ++x) sums[x] = add ? sums[x] + r[x] : sums[x] - r[x];
  };
  for (uint64_t row = 0; row <= radius && row < height; ++row) add_row(row, true);
  for (uint64_t y = 0; y < height; ++y) {
    uint8_t* o = out + y * width;
    for (size_t x = 0; x < width; ++x) o[x] = uint8_t(sums[x] / window);
    add_row(y + radius + 1, true);
    if (y >= radius) add_row(y - radius, false);
  }
}

}  // namespace

void blend_glyph_mask(PixmapView target, int32_t x, int32_t y, uint32_t mask_width,
                      std::span<const uint8_t> mask, Rgba colour) {
  blend_glyph_mask_at(target, x, y, mask_width, mask, colour);
}

void blend_glyph_mask_at(PixmapView target, int64_t x, int64_t y, uint32_t mask_width,
                         std::span<const uint8_t> mask, Rgba colour) {
  if (target.data() == nullptr || mask_width == 0 || mask.empty()) return;
  const uint64_t rows = (mask.size() + mask_width - 1) / mask_width;
  // The mask's columns and rows that land on the pixmap.
  const int64_t first_col = std::max<int64_t>(0, -x);
  const int64_t last_col = std::min<int64_t>(mask_width, int64_t{target.width()} - x);
  const int64_t first_row = std::max<int64_t>(0, -y);
  const int64_t last_row = std::min<int64_t>(int64_t(rows), int64_t{target.height()} - y);
  for (int64_t row = first_row; row < last_row; ++row) {
    const uint64_t begin = uint64_t(row) * mask_width;
    const int64_t end_col = std::min<int64_t>(last_col, int64_t(mask.size() - begin));
    uint8_t* line = target.row(int(y + row));
    for (int64_t col = first_col; col < end_col; ++col) {
      const uint8_t c = mask[begin + uint64_t(col)];
      if (c != 0) blend_pixel(line + (x + col) * 4, c, colour);
    }
  }
}

std::vector<uint8_t> box_blur_pass(std::span<const uint8_t> mask, uint32_t width, uint32_t height,
                                   uint32_t radius, bool horizontal) {
  std::vector<uint8_t> out(mask.size(), 0);
  if (width == 0) return out;
  const size_t rows = std::min<size_t>(height, mask.size() / width);
  if (horizontal) {
    for (size_t y = 0; y < rows; ++y) {
      blur_line(mask.data() + y * width, out.data() + y * width, width, 1, radius);
    }
  } else {
    blur_columns(mask.data(), out.data(), width, rows, radius);
  }
  return out;
}

}  // namespace tessivo
