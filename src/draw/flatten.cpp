#include "draw/flatten.h"

#include <algorithm>
#include <cmath>

namespace tessivo {

namespace {

constexpr int kMaxPieces = 4096;

double length(PointF v) { return std::sqrt(v.x * v.x + v.y * v.y); }
PointF sub(PointF a, PointF b) { return {a.x - b.x, a.y - b.y}; }
PointF second_difference(PointF a, PointF b, PointF c) {
  return {a.x - 2 * b.x + c.x, a.y - 2 * b.y + c.y};
}

// Uniform pieces are enough: for a curve whose second derivative stays below M, n pieces stray
// at most M / (8 n^2).
int pieces_for(double second_derivative_bound) {
  const double n = std::ceil(std::sqrt(second_derivative_bound / (8 * kFlatness)));
  if (!(n >= 1)) return 1;
  return n > kMaxPieces ? kMaxPieces : int(n);
}

void add_quad(PointF p0, PointF p1, PointF p2, const Transform& t, std::vector<PointF>& out) {
  const double m = 2 * length(t.apply_vector(second_difference(p0, p1, p2)));
  const int n = pieces_for(m);
  for (int i = 1; i < n; ++i) {
    const double s = double(i) / n;
    const double u = 1 - s;
    out.push_back({u * u * p0.x + 2 * u * s * p1.x + s * s * p2.x,
                   u * u * p0.y + 2 * u * s * p1.y + s * s * p2.y});
  }
  out.push_back(p2);
}

void add_cubic(PointF p0, PointF p1, PointF p2, PointF p3, const Transform& t,
               std::vector<PointF>& out) {
  const double m = 6 * std::max(length(t.apply_vector(second_difference(p0, p1, p2))),
                                length(t.apply_vector(second_difference(p1, p2, p3))));
  const int n = pieces_for(m);
  for (int i = 1; i < n; ++i) {
    const double s = double(i) / n;
    const double u = 1 - s;
    const double a = u * u * u, b = 3 * u * u * s, c = 3 * u * s * s, d = s * s * s;
    out.push_back(
        {a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y});
  }
  out.push_back(p3);
}

void end_run(Polylines& out, uint32_t begin, bool closed) {
  const auto end = uint32_t(out.points.size());
  if (end - begin >= 2) {
    out.runs.push_back({begin, end, closed});
  } else {
    out.points.resize(begin);
  }
}

}  // namespace

void flatten_path(const Path& path, const Transform& to_pixels, Polylines& out) {
  const auto pts = path.points();
  size_t i = 0;
  uint32_t begin = uint32_t(out.points.size());
  bool in_run = false;
  for (const PathVerb verb : path.verbs()) {
    switch (verb) {
      case PathVerb::Move:
        if (in_run) end_run(out, begin, false);
        begin = uint32_t(out.points.size());
        out.points.push_back(pts[i++]);
        in_run = true;
        break;
      case PathVerb::Line:
        out.points.push_back(pts[i++]);
        break;
      case PathVerb::Quad:
        add_quad(out.points.back(), pts[i], pts[i + 1], to_pixels, out.points);
        i += 2;
        break;
      case PathVerb::Cubic:
        add_cubic(out.points.back(), pts[i], pts[i + 1], pts[i + 2], to_pixels, out.points);
        i += 3;
        break;
      case PathVerb::Close:
        if (in_run) {
          // The closing edge is implied; a last point on the start would double it.
          if (out.points.size() - begin >= 2 && out.points.back() == out.points[begin]) {
            out.points.pop_back();
          }
          end_run(out, begin, true);
        }
        in_run = false;
        break;
    }
  }
  if (in_run) end_run(out, begin, false);
}

bool valid_dash_pattern(std::span<const double> dashes, double offset) {
  if (dashes.size() < 2 || dashes.size() % 2 != 0 || !std::isfinite(offset)) return false;
  double sum = 0;
  for (const double d : dashes) {
    if (!std::isfinite(d) || d < 0) return false;
    sum += d;
  }
  return std::isfinite(sum) && sum > 0;
}

namespace {

class Dasher {
 public:
  Dasher(std::span<const double> dashes, double offset, Polylines& out)
      : dashes_(dashes), out_(out) {
    double period = 0;
    for (const double d : dashes) period += d;
    double phase = std::fmod(offset, period);
    if (phase < 0) phase += period;
    while (phase >= dashes_[index_] && phase > 0) {
      phase -= dashes_[index_];
      index_ = (index_ + 1) % dashes_.size();
    }
    left_ = dashes_[index_] - phase;
  }

  void run(std::span<const PointF> pts, bool closed) {
    const size_t n = pts.size();
    const size_t edges = closed ? n : n - 1;
    for (size_t i = 0; i < edges; ++i) edge(pts[i], pts[(i + 1) % n]);
    finish();
  }

 private:
  bool on() const { return index_ % 2 == 0; }

  void edge(PointF a, PointF b) {
    const double len = length(sub(b, a));
    if (len == 0) return;
    double at = 0;
    while (len - at > left_) {
      at += left_;
      const PointF p{a.x + (b.x - a.x) * (at / len), a.y + (b.y - a.y) * (at / len)};
      if (on()) {
        if (!drawing_) start(a);
        out_.points.push_back(p);
        finish();
      } else {
        start(p);
      }
      index_ = (index_ + 1) % dashes_.size();
      left_ = dashes_[index_];
    }
    left_ -= len - at;
    if (on()) {
      if (!drawing_) start(a);
      out_.points.push_back(b);
    }
  }

  void start(PointF p) {
    finish();
    begin_ = uint32_t(out_.points.size());
    out_.points.push_back(p);
    drawing_ = true;
  }

  void finish() {
    if (drawing_) end_run(out_, begin_, false);
    drawing_ = false;
  }

  std::span<const double> dashes_;
  Polylines& out_;
  size_t index_ = 0;
  double left_ = 0;  // of the current dash or gap
  bool drawing_ = false;
  uint32_t begin_ = 0;
};

}  // namespace

bool dash_polylines(const Polylines& in, std::span<const double> dashes, double offset,
                    Polylines& out) {
  double period = 0;
  for (const double d : dashes) period += d;
  double total = 0;
  for (const auto& run : in.runs) {
    const auto pts = in.run_points(run);
    for (size_t i = 0; i + 1 < pts.size(); ++i) total += length(sub(pts[i + 1], pts[i]));
    if (run.closed) total += length(sub(pts.front(), pts.back()));
  }
  if (!(total / period * double(dashes.size()) / 2 <= kMaxDashes)) return false;
  // Every subpath starts the pattern afresh at the offset.
  for (const auto& run : in.runs) Dasher(dashes, offset, out).run(in.run_points(run), run.closed);
  return true;
}

}  // namespace tessivo
