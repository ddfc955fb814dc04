#include "draw/raster.h"

#include <cmath>

namespace tessivo {

namespace {

constexpr int kShift = 8;
constexpr int kOne = 1 << kShift;  // one pixel in subpixel units
constexpr int kMask = kOne - 1;

int to_subpixel(double v) { return static_cast<int>(std::lround(v * kOne)); }

// The x of the segment at height y (which lies between the ends' heights).
double x_at(double x0, double y0, double x1, double y1, double y) {
  return x0 + (x1 - x0) * ((y - y0) / (y1 - y0));
}

}  // namespace

void CoverageRasterizer::reset(int width, int height) {
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  cells_.clear();
  current_ = {INT32_MIN, INT32_MIN, 0, 0};
  min_y_ = INT32_MAX;
  max_y_ = INT32_MIN;
  open_ = false;
}

void CoverageRasterizer::move_to(PointF p) {
  close();
  start_ = last_ = p;
  open_ = true;
}

void CoverageRasterizer::line_to(PointF p) {
  if (!open_) {
    move_to(p);
    return;
  }
  add_edge(last_, p);
  last_ = p;
}

void CoverageRasterizer::close() {
  if (!open_) return;
  if (!(last_ == start_)) add_edge(last_, start_);
  last_ = start_;
  open_ = false;
}

// Clipping keeps the winding exact: parts above or below the pixmap touch no row and are
// dropped; parts right of it touch no pixel (cover only flows rightwards) and are dropped; parts
// left of it still cover every pixel to their right and are kept as an edge along x = 0.
void CoverageRasterizer::add_edge(PointF a, PointF b) {
  double x0 = a.x, y0 = a.y, x1 = b.x, y1 = b.y;
  if (y0 == y1 || width_ == 0) return;  // horizontal edges carry no cover
  if (!std::isfinite(x0 + y0 + x1 + y1)) return;
  const double h = height_;
  if ((y0 <= 0 && y1 <= 0) || (y0 >= h && y1 >= h)) return;
  if (y0 < 0 || y0 > h) {
    const double y = y0 < 0 ? 0 : h;
    x0 = x_at(x0, y0, x1, y1, y);
    y0 = y;
  }
  if (y1 < 0 || y1 > h) {
    const double y = y1 < 0 ? 0 : h;
    x1 = x_at(x0, y0, x1, y1, y);
    y1 = y;
  }
  const double w = width_;
  if (x0 >= w && x1 >= w) return;
  if (x0 >= 0 && x1 >= 0 && x0 <= w && x1 <= w) {
    add_inside(x0, y0, x1, y1);
    return;
  }
  // Split where the edge crosses x = 0 and x = width, in the order met from (x0, y0).
  double ts[4] = {0, 1, 1, 1};
  int n = 1;
  for (const double bound : {0.0, w}) {
    if ((x0 < bound) != (x1 < bound) && x0 != x1) {
      const double t = (bound - x0) / (x1 - x0);
      if (t > 0 && t < 1) ts[n++] = t;
    }
  }
  if (n == 3 && ts[2] < ts[1]) std::swap(ts[1], ts[2]);
  ts[n] = 1;
  double px = x0, py = y0;
  for (int i = 1; i <= n; ++i) {
    const double t = ts[i];
    double qx = t == 1 ? x1 : x0 + (x1 - x0) * t;
    double qy = t == 1 ? y1 : y0 + (y1 - y0) * t;
    // A crossing point lies on the bound itself.
    if (t != 1) qx = std::abs(qx) < std::abs(qx - w) ? 0 : w;
    const double mid = (px + qx) / 2;
    if (mid < 0) {
      add_inside(0, py, 0, qy);
    } else if (mid <= w) {
      add_inside(std::clamp(px, 0.0, w), py, std::clamp(qx, 0.0, w), qy);
    }
    px = qx;
    py = qy;
  }
}

void CoverageRasterizer::add_inside(double x0, double y0, double x1, double y1) {
  line(to_subpixel(x0), to_subpixel(y0), to_subpixel(x1), to_subpixel(y1));
  // An edge adds at most 2 x 256 x 256 to a cell's area (256 to its cover), but many short
  // edges (a scribble within one pixel) may keep adding to the same cell: start a new one
  // before 32 bits could overflow.
  // The sweep adds up cells of the same pixel anyway.
  constexpr int kLimit = 1 << 30;
  if (current_.area > kLimit || current_.area < -kLimit || current_.cover > kLimit ||
      current_.cover < -kLimit) {
    flush_cell();
  }
}

// Walks the edge row by row; within a row hline walks it cell by cell. Each step keeps the
// exact subpixel crossing through integer division with a running remainder.
void CoverageRasterizer::line(int x1, int y1, int x2, int y2) {
  const int64_t dx = int64_t{x2} - x1;
  int64_t dy = int64_t{y2} - y1;
  int ey1 = y1 >> kShift;
  const int ey2 = y2 >> kShift;
  const int fy1 = y1 & kMask;
  const int fy2 = y2 & kMask;
  if (dy == 0) return;
  // A row at the pixmap's height only ever gets an empty cell (an edge ending on its top).
  min_y_ = std::min(min_y_, std::min(ey1, ey2));
  max_y_ = std::max(max_y_, std::min(std::max(ey1, ey2), height_ - 1));
  set_cell(x1 >> kShift, ey1);
  if (ey1 == ey2) {
    hline(ey1, x1, fy1, x2, fy2);
    return;
  }
  if (dx == 0) {
    // Vertical: one cell per row, the same x throughout.
    const int ex = x1 >> kShift;
    const int two_fx = (x1 - (ex << kShift)) << 1;
    const int first = dy > 0 ? kOne : 0;
    const int incr = dy > 0 ? 1 : -1;
    int delta = first - fy1;
    current_.cover += delta;
    current_.area += two_fx * delta;
    ey1 += incr;
    set_cell(ex, ey1);
    delta = first + first - kOne;
    const int area = two_fx * delta;
    while (ey1 != ey2) {
      current_.cover = delta;
      current_.area = area;
      ey1 += incr;
      set_cell(ex, ey1);
    }
    delta = fy2 - kOne + first;
    current_.cover += delta;
    current_.area += two_fx * delta;
    return;
  }
  int64_t p = int64_t{kOne - fy1} * dx;
  int first = kOne;
  int incr = 1;
  if (dy < 0) {
    p = int64_t{fy1} * dx;
    first = 0;
    incr = -1;
    dy = -dy;
  }
  int64_t delta = p / dy;
  int64_t mod = p % dy;
  if (mod < 0) {
    --delta;
    mod += dy;
  }
  int64_t x_from = x1 + delta;
  hline(ey1, x1, fy1, int(x_from), first);
  ey1 += incr;
  set_cell(int(x_from >> kShift), ey1);
  if (ey1 != ey2) {
    p = int64_t{kOne} * dx;
    int64_t lift = p / dy;
    int64_t rem = p % dy;
    if (rem < 0) {
      --lift;
      rem += dy;
    }
    mod -= dy;
    while (ey1 != ey2) {
      delta = lift;
      mod += rem;
      if (mod >= 0) {
        mod -= dy;
        ++delta;
      }
      const int64_t x_to = x_from + delta;
      hline(ey1, int(x_from), kOne - first, int(x_to), first);
      x_from = x_to;
      ey1 += incr;
      set_cell(int(x_from >> kShift), ey1);
    }
  }
  hline(ey1, int(x_from), kOne - first, x2, fy2);
}

// One row's piece of an edge, from (x1, y1) to (x2, y2) with y1, y2 in 0..256 within row ey.
void CoverageRasterizer::hline(int ey, int x1, int y1, int x2, int y2) {
  int ex1 = x1 >> kShift;
  const int ex2 = x2 >> kShift;
  const int fx1 = x1 & kMask;
  const int fx2 = x2 & kMask;
  if (y1 == y2) {
    set_cell(ex2, ey);
    return;
  }
  set_cell(ex1, ey);
  if (ex1 == ex2) {
    current_.cover += y2 - y1;
    current_.area += (fx1 + fx2) * (y2 - y1);
    return;
  }
  int64_t p = int64_t{kOne - fx1} * (y2 - y1);
  int first = kOne;
  int incr = 1;
  int64_t dx = int64_t{x2} - x1;
  if (dx < 0) {
    p = int64_t{fx1} * (y2 - y1);
    first = 0;
    incr = -1;
    dx = -dx;
  }
  int64_t delta = p / dx;
  int64_t mod = p % dx;
  if (mod < 0) {
    --delta;
    mod += dx;
  }
  current_.cover += int(delta);
  current_.area += int((fx1 + first) * delta);
  ex1 += incr;
  set_cell(ex1, ey);
  int y = y1 + int(delta);
  if (ex1 != ex2) {
    p = int64_t{kOne} * (y2 - y1);
    int64_t lift = p / dx;
    int64_t rem = p % dx;
    if (rem < 0) {
      --lift;
      rem += dx;
    }
    mod -= dx;
    while (ex1 != ex2) {
      delta = lift;
      mod += rem;
      if (mod >= 0) {
        mod -= dx;
        ++delta;
      }
      current_.cover += int(delta);
      current_.area += int(kOne * delta);
      y += int(delta);
      ex1 += incr;
      set_cell(ex1, ey);
    }
  }
  const int rest = y2 - y;
  current_.cover += rest;
  current_.area += (fx2 + kOne - first) * rest;
}

bool CoverageRasterizer::sort_cells() {
  if (cells_.empty()) return false;
  if (min_y_ > max_y_) return false;
  // Every cell lies in the rows its edge touched; a cell outside them would be a fault of the
  // walk, and is dropped rather than written out of bounds.
  std::erase_if(cells_, [&](const Cell& c) { return c.y < min_y_ || c.y > max_y_; });
  if (cells_.empty()) return false;
  const size_t rows = size_t(max_y_ - min_y_) + 1;
  row_starts_.assign(rows + 1, 0);
  for (const Cell& c : cells_) ++row_starts_[size_t(c.y - min_y_) + 1];
  for (size_t i = 1; i <= rows; ++i) row_starts_[i] += row_starts_[i - 1];
  sorted_.resize(cells_.size());
  // Scatter with the row starts as cursors, then shift them back into place.
  for (const Cell& c : cells_) sorted_[row_starts_[size_t(c.y - min_y_)]++] = c;
  for (size_t i = rows; i > 0; --i) row_starts_[i] = row_starts_[i - 1];
  row_starts_[0] = 0;
  for (size_t r = 0; r < rows; ++r) {
    Cell* begin = sorted_.data() + row_starts_[r];
    Cell* end = sorted_.data() + row_starts_[r + 1];
    if (end - begin <= 16) {
      for (Cell* i = begin + 1; i < end; ++i) {
        const Cell c = *i;
        Cell* j = i;
        for (; j > begin && (j - 1)->x > c.x; --j) *j = *(j - 1);
        *j = c;
      }
    } else {
      std::sort(begin, end, [](const Cell& a, const Cell& b) { return a.x < b.x; });
    }
  }
  return true;
}

}  // namespace tessivo
