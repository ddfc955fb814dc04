#include "gif/median_cut.h"

#include <algorithm>

namespace tessivo {
namespace {

uint32_t channel(uint32_t cell, uint8_t axis) {
  return axis == 0 ? cell >> 10 : axis == 1 ? (cell >> 5) & 31 : cell & 31;
}

// The cells in ascending order of their value on the axis, in one counting pass.
void sort_on_axis(std::vector<uint16_t>& cells, uint8_t axis) {
  std::array<uint32_t, 33> start{};
  for (uint16_t cell : cells) ++start[channel(cell, axis) + 1];
  for (std::size_t i = 1; i < start.size(); ++i) start[i] += start[i - 1];
  std::vector<uint16_t> sorted(cells.size());
  for (uint16_t cell : cells) sorted[start[channel(cell, axis)]++] = cell;
  cells.swap(sorted);
}

}  // namespace

void Histogram::clear() { std::fill(cells_.begin(), cells_.end(), HistogramCell{}); }

std::vector<uint16_t> used_colors(const Histogram& histogram) {
  std::vector<uint16_t> cells;
  for (uint32_t i = 0; i < kHistogramCells; ++i) {
    if (histogram[i].count > 0) cells.push_back(static_cast<uint16_t>(i));
  }
  return cells;
}

ColorBox ColorBox::measure(std::vector<uint16_t> cells, const Histogram& histogram) {
  uint32_t low[3] = {31, 31, 31}, high[3] = {0, 0, 0};
  uint64_t pixels = 0;
  for (uint16_t cell : cells) {
    for (uint8_t a = 0; a < 3; ++a) {
      const uint32_t v = channel(cell, a);
      low[a] = std::min(low[a], v);
      high[a] = std::max(high[a], v);
    }
    pixels += histogram[cell].count;
  }
  uint32_t range[3] = {0, 0, 0};
  if (!cells.empty()) {
    for (int a = 0; a < 3; ++a) range[a] = high[a] - low[a];
  }
  ColorBox box;
  if (range[2] >= range[0] && range[2] >= range[1]) {
    box.axis = 2;
  } else if (range[1] >= range[0]) {
    box.axis = 1;
  } else {
    box.axis = 0;
  }
  box.pixels = pixels;
  box.score = pixels * range[box.axis];
  box.cells = std::move(cells);
  return box;
}

std::vector<ColorBox> median_cut(const Histogram& histogram) {
  std::vector<ColorBox> boxes;
  boxes.push_back(ColorBox::measure(used_colors(histogram), histogram));
  while (boxes.size() < kMaxPaletteColors) {
    std::size_t best = boxes.size();
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      if (boxes[i].cells.size() < 2) continue;
      if (best == boxes.size() || boxes[i].score >= boxes[best].score) best = i;
    }
    if (best == boxes.size()) break;
    ColorBox box = std::move(boxes[best]);
    if (best + 1 != boxes.size()) boxes[best] = std::move(boxes.back());
    boxes.pop_back();

    sort_on_axis(box.cells, box.axis);
    const uint64_t half = box.pixels / 2;
    uint64_t sum = 0;
    std::size_t split = box.cells.size() - 1;
    for (std::size_t i = 0; i < box.cells.size(); ++i) {
      sum += histogram[box.cells[i]].count;
      if (sum >= half) {
        split = std::min(i + 1, box.cells.size() - 1);
        break;
      }
    }
    std::vector<uint16_t> second(box.cells.begin() + static_cast<std::ptrdiff_t>(split),
                                 box.cells.end());
    box.cells.resize(split);
    boxes.push_back(ColorBox::measure(std::move(box.cells), histogram));
    boxes.push_back(ColorBox::measure(std::move(second), histogram));
  }
  return boxes;
}

Palette palette_of(const std::vector<ColorBox>& boxes, const Histogram& histogram) {
  Palette palette;
  palette.entry_of_cell.assign(kHistogramCells, 0);
  for (std::size_t k = 0; k < boxes.size(); ++k) {
    uint64_t count = 0, red = 0, green = 0, blue = 0;
    for (uint16_t cell : boxes[k].cells) {
      const HistogramCell& c = histogram[cell];
      count += c.count;
      red += c.red;
      green += c.green;
      blue += c.blue;
      palette.entry_of_cell[cell] = static_cast<uint8_t>(k);
    }
    if (count == 0) count = 1;
    palette.colors.push_back({static_cast<uint8_t>(red / count),
                              static_cast<uint8_t>(green / count),
                              static_cast<uint8_t>(blue / count)});
  }
  return palette;
}

}  // namespace tessivo
