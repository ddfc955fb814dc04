#pragma once
// Curves to polylines, and dash patterns cut out of polylines.

#include <cstdint>
#include <span>
#include <vector>

#include "draw/path.h"

namespace tessivo {

// Subpaths as runs of points; a closed run ends with the closing edge implied.
struct Polylines {
  struct Run {
    uint32_t begin;
    uint32_t end;
    bool closed;
  };
  std::vector<PointF> points;
  std::vector<Run> runs;

  void clear() {
    points.clear();
    runs.clear();
  }
  std::span<const PointF> run_points(const Run& r) const {
    return {points.data() + r.begin, points.data() + r.end};
  }
};

// The farthest a flattened curve strays from the true one, in pixels.
inline constexpr double kFlatness = 0.025;

// Appends the path's subpaths, curves flattened in the path's own coordinates; the number of
// pieces is chosen for kFlatness after `to_pixels` (only its linear part counts).
void flatten_path(const Path& path, const Transform& to_pixels, Polylines& out);

// A dash pattern: lengths on, off, on, off...; valid with an even number (at least 2) of finite
// lengths >= 0 whose sum is above 0, and a finite offset.
bool valid_dash_pattern(std::span<const double> dashes, double offset);

// Appends the dashes of `in` (each an open run) to `out`; false, with nothing appended, when
// they would be more than kMaxDashes.
inline constexpr double kMaxDashes = 1'000'000;
bool dash_polylines(const Polylines& in, std::span<const double> dashes, double offset,
                    Polylines& out);

}  // namespace tessivo
