#pragma once
// The exact-area coverage rasteriser behind every fill and stroke. Edges are walked cell by
// cell (a cell is one pixel) in 1/256 pixel; each cell collects the signed height the edges
// cross in it (cover) and twice the area they leave to their left (area). A row's cells, sorted
// by x, give each pixel its covered area: non-zero winding, the winding's magnitude clamped to 1.
// Edges on whole-pixel lines therefore produce no soft edge at all.
//
// It is not thread-safe; each thread uses rasterisers (and painters) of its own.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "draw/transform.h"

namespace tessivo {

class CoverageRasterizer {
 public:
  // Forgets every edge; what follows is clipped to [0, width) x [0, height).
  void reset(int width, int height);

  // A contour in pixel coordinates; close() (or the next move_to, or the sweep) adds the edge
  // back to its start. Coordinates must be finite.
  void move_to(PointF p);
  void line_to(PointF p);
  void close();

  // Visits the covered pixels row by row, top to bottom and left to right. The sink has
  //   begin_row(int y), pixel(int x, uint32_t coverage), span(int x, int length, uint32_t coverage)
  // with coverage in 1..255 (255 = fully covered). The edges are consumed.
  template <typename Sink>
  void sweep(Sink& sink);

 private:
  struct Cell {
    int32_t x;
    int32_t y;
    int32_t cover;
    int32_t area;
  };

  void add_edge(PointF a, PointF b);
  void add_inside(double x0, double y0, double x1, double y1);
  void line(int x1, int y1, int x2, int y2);
  void hline(int ey, int x1, int y1, int x2, int y2);
  [[gnu::always_inline]] void set_cell(int x, int y) {
    if (x != current_.x || y != current_.y) {
      flush_cell();
      current_ = {x, y, 0, 0};
    }
  }
  void flush_cell() {
    if ((current_.cover | current_.area) != 0) cells_.push_back(current_);
    current_.cover = 0;
    current_.area = 0;
  }
  // Groups the cells into rows and sorts each row by x; false when there are none.
  bool sort_cells();

  // A pixel's covered area, in 1/(2 x 256 x 256) pixel, as a coverage byte: 256 steps a pixel
  // (so that half a pixel is 128), a whole pixel clamped to 255, as font rasterisers do. The
  // magnitude is taken first, so that the winding's direction does not change the rounding.
  static uint32_t coverage(int64_t area) {
    if (area < 0) area = -area;
    return area >= 130560 ? 255 : static_cast<uint32_t>(area >> 9);
  }

  int width_ = 0;
  int height_ = 0;
  PointF start_;
  PointF last_;
  bool open_ = false;
  Cell current_{INT32_MIN, INT32_MIN, 0, 0};
  // The rows the edges touched (a superset of the rows holding cells).
  int32_t min_y_ = INT32_MAX;
  int32_t max_y_ = INT32_MIN;
  std::vector<Cell> cells_;
  std::vector<Cell> sorted_;
  std::vector<uint32_t> row_starts_;
};

template <typename Sink>
void CoverageRasterizer::sweep(Sink& sink) {
  close();
  flush_cell();
  current_ = {INT32_MIN, INT32_MIN, 0, 0};
  if (!sort_cells()) return;
  const Cell* cells = sorted_.data();
  for (int32_t y = min_y_; y <= max_y_; ++y) {
    const Cell* c = cells + row_starts_[y - min_y_];
    const Cell* end = cells + row_starts_[y - min_y_ + 1];
    if (c == end) continue;
    sink.begin_row(y);
    int64_t cover = 0;
    while (c != end) {
      int x = c->x;
      int64_t area = c->area;
      cover += c->cover;
      for (++c; c != end && c->x == x; ++c) {
        area += c->area;
        cover += c->cover;
      }
      if (x >= width_) break;
      if (area != 0) {
        const uint32_t a = coverage(cover * 512 - area);
        if (a != 0 && x >= 0) sink.pixel(x, a);
        ++x;
      }
      x = std::max(x, 0);  // clipping keeps cells at x >= 0; this keeps the sink in bounds
      const int next = c != end ? std::min(c->x, width_) : width_;
      if (next > x && cover != 0) {
        const uint32_t a = coverage(cover * 512);
        if (a != 0) sink.span(x, next - x, a);
      }
    }
  }
  cells_.clear();
  min_y_ = INT32_MAX;
  max_y_ = INT32_MIN;
}

}  // namespace tessivo
