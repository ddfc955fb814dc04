#pragma once
// A frame's palette: the changed pixels counted into a 15-bit histogram and cut into at most
// 255 boxes along their widest channel, each box one palette entry.

#include <array>
#include <cstdint>
#include <vector>

namespace tessivo {

inline constexpr uint32_t kHistogramCells = 32768;
inline constexpr uint32_t kMaxPaletteColors = 255;  // entry 255 is the transparent index

// The cell of a pixel's red, green and blue: (red >> 3) x 1024 + (green >> 3) x 32 + blue >> 3.
inline constexpr uint32_t color_cell(uint32_t red, uint32_t green, uint32_t blue) {
  return (red >> 3) << 10 | (green >> 3) << 5 | blue >> 3;
}

struct HistogramCell {
  uint32_t count = 0;
  // 64-bit, so that no picture overflows them.
  uint64_t red = 0;
  uint64_t green = 0;
  uint64_t blue = 0;
};

class Histogram {
 public:
  Histogram() : cells_(kHistogramCells) {}

  // One pixel of 4 bytes: blue, green, red, ignored.
  void add(const uint8_t* pixel) {
    HistogramCell& cell = cells_[color_cell(pixel[2], pixel[1], pixel[0])];
    ++cell.count;
    cell.red += pixel[2];
    cell.green += pixel[1];
    cell.blue += pixel[0];
  }
  const HistogramCell& operator[](uint32_t cell) const { return cells_[cell]; }
  HistogramCell& operator[](uint32_t cell) { return cells_[cell]; }
  // Every cell empty again.
  void clear();

 private:
  std::vector<HistogramCell> cells_;
};

// The cells with a count above 0, in increasing order.
std::vector<uint16_t> used_colors(const Histogram& histogram);

struct ColorBox {
  std::vector<uint16_t> cells;
  uint8_t axis = 0;     // 0 red, 1 green, 2 blue
  uint64_t score = 0;   // pixels x the range along the axis
  uint64_t pixels = 0;  // the sum of the cells' counts

  // Measures a box: the range of each 5-bit channel over its cells; the axis is blue when
  // its range is at least both others, else green when at least red's, else red.
  static ColorBox measure(std::vector<uint16_t> cells, const Histogram& histogram);
};

struct Palette {
  std::vector<std::array<uint8_t, 3>> colors;  // red, green, blue of each entry, at most 255
  std::vector<uint8_t> entry_of_cell;          // kHistogramCells entries (only used cells set)
};

// The boxes of the median cut, in their final order.
std::vector<ColorBox> median_cut(const Histogram& histogram);
// The palette of those boxes: each entry the mean colour of its box's pixels, truncated.
Palette palette_of(const std::vector<ColorBox>& boxes, const Histogram& histogram);

}  // namespace tessivo
