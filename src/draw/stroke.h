#pragma once
// Stroke settings and the stroker that turns polylines into outlines to fill.

#include <cstdint>
#include <span>
#include <vector>

#include "draw/flatten.h"

namespace tessivo {

enum class LineCap : uint8_t { Butt, Round };
enum class LineJoin : uint8_t { Miter, Round };

struct Stroke {
  double width = 1;  // in the path's coordinates: a transform scales it with the path
  LineCap cap = LineCap::Butt;
  LineJoin join = LineJoin::Miter;
  // A miter longer than this many widths is cut to a bevel.
  double miter_limit = 4;
  // Empty for a solid line; see valid_dash_pattern.
  std::vector<double> dashes;
  double dash_offset = 0;

  static Stroke solid(double width, LineCap cap, LineJoin join) {
    Stroke s;
    s.width = width;
    s.cap = cap;
    s.join = join;
    return s;
  }
};

// A finite width above 0, a finite miter limit and, when dashes are given, a valid pattern.
bool valid_stroke(const Stroke& stroke);

// Outlines whose non-zero fill is the stroke: an open run gives one closed contour (one side,
// the end cap, the other side back, the start cap); a closed run gives two, the outer and the
// inner side, with a join at every vertex including the start. Runs whose points all coincide
// give nothing.
class Stroker {
 public:
  // `tolerance`: the farthest an arc may stray from the true circle, in the path's coordinates.
  void setup(const Stroke& stroke, double tolerance);
  void stroke(std::span<const PointF> run, bool closed, Polylines& out);

 private:
  void side(const std::vector<PointF>& p, bool closed);
  void join(PointF at, PointF d1, PointF d2, double len1, double len2);
  void cap(PointF at, PointF d);
  void arc(PointF at, PointF from, double angle);
  void emit(PointF p) { out_->points.push_back(p); }

  double half_ = 0.5;
  LineCap cap_ = LineCap::Butt;
  LineJoin join_ = LineJoin::Miter;
  double min_miter_cos2_ = 1.0 / 16;  // cos^2 of half the turn at the miter limit
  double arc_step_ = 1;               // radians between arc points
  double cos_step_ = 0.5;
  Polylines* out_ = nullptr;
  std::vector<PointF> forward_;
  std::vector<PointF> backward_;
  std::vector<PointF> dirs_;
  std::vector<double> lens_;
};

}  // namespace tessivo
