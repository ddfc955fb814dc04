#include "draw/stroke.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tessivo {

namespace {

constexpr double kSamePoint = 1e-9;
constexpr int kMaxArcSteps = 4096;

PointF left_normal(PointF d) { return {-d.y, d.x}; }
// Coordinates reach the stroker finite and, in pixels, within +-1e15: no need for hypot.
double distance(PointF a, PointF b) {
  return std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y));
}
PointF add(PointF a, PointF b) { return {a.x + b.x, a.y + b.y}; }
PointF scaled(PointF v, double s) { return {v.x * s, v.y * s}; }

}  // namespace

bool valid_stroke(const Stroke& stroke) {
  if (!std::isfinite(stroke.width) || stroke.width <= 0) return false;
  if (!std::isfinite(stroke.miter_limit)) return false;
  return stroke.dashes.empty() || valid_dash_pattern(stroke.dashes, stroke.dash_offset);
}

void Stroker::setup(const Stroke& stroke, double tolerance) {
  half_ = stroke.width / 2;
  cap_ = stroke.cap;
  join_ = stroke.join;
  const double limit = std::max(stroke.miter_limit, 1.0);
  min_miter_cos2_ = 1 / (limit * limit);
  // The sagitta of an arc step of angle a on radius r is r (1 - cos(a / 2)).
  arc_step_ = tolerance < half_ ? 2 * std::acos(1 - tolerance / half_) : std::numbers::pi / 2;
  arc_step_ = std::max(arc_step_, std::numbers::pi / kMaxArcSteps);
  cos_step_ = std::cos(arc_step_);
}

void Stroker::stroke(std::span<const PointF> run, bool closed, Polylines& out) {
  out_ = &out;
  forward_.clear();
  for (const PointF p : run) {
    if (forward_.empty() || distance(p, forward_.back()) > kSamePoint) {
      forward_.push_back(p);
    }
  }
  if (closed && forward_.size() > 1 && distance(forward_.back(), forward_[0]) <= kSamePoint) {
    forward_.pop_back();
  }
  if (forward_.size() < 2) return;
  if (forward_.size() < 3) closed = false;
  backward_.assign(forward_.rbegin(), forward_.rend());
  if (closed) {
    auto begin = uint32_t(out.points.size());
    side(forward_, true);
    out.runs.push_back({begin, uint32_t(out.points.size()), true});
    begin = uint32_t(out.points.size());
    side(backward_, true);
    out.runs.push_back({begin, uint32_t(out.points.size()), true});
    return;
  }
  const auto begin = uint32_t(out.points.size());
  side(forward_, false);
  cap(forward_.back(), dirs_.back());
  side(backward_, false);
  cap(backward_.back(), dirs_.back());
  out.runs.push_back({begin, uint32_t(out.points.size()), true});
}

// The offset of the run's left side, with the joins; dirs_ and lens_ are left describing p.
void Stroker::side(const std::vector<PointF>& p, bool closed) {
  const size_t n = p.size();
  const size_t edges = closed ? n : n - 1;
  dirs_.resize(edges);
  lens_.resize(edges);
  for (size_t i = 0; i < edges; ++i) {
    const PointF a = p[i];
    const PointF b = p[(i + 1) % n];
    const double len = distance(a, b);
    dirs_[i] = {(b.x - a.x) / len, (b.y - a.y) / len};
    lens_[i] = len;
  }
  if (closed) {
    for (size_t i = 0; i < n; ++i) {
      const size_t before = (i + n - 1) % n;
      join(p[i], dirs_[before], dirs_[i], lens_[before], lens_[i]);
    }
    return;
  }
  emit(add(p[0], scaled(left_normal(dirs_[0]), half_)));
  for (size_t i = 1; i + 1 < n; ++i) join(p[i], dirs_[i - 1], dirs_[i], lens_[i - 1], lens_[i]);
  emit(add(p[n - 1], scaled(left_normal(dirs_[edges - 1]), half_)));
}

void Stroker::join(PointF at, PointF d1, PointF d2, double len1, double len2) {
  const double cross = d1.x * d2.y - d1.y * d2.x;
  const double dot = d1.x * d2.x + d1.y * d2.y;
  const PointF n1 = left_normal(d1);
  const PointF n2 = left_normal(d2);
  const PointF a = add(at, scaled(n1, half_));
  const PointF b = add(at, scaled(n2, half_));
  // Where the two offset lines meet (the miter point, or on the inner side the corner).
  const auto meet = [&] { return add(at, scaled(add(n1, n2), half_ / (1 + dot))); };
  if (cross == 0 && dot > 0) {
    emit(a);
    return;
  }
  if (cross > 0) {
    // The inner side: the offsets cross. Their crossing is the outline when it lies on both
    // edges; otherwise the outline goes round through the vertex, which keeps it covered.
    if (1 + dot > 1e-12 && half_ * cross / (1 + dot) <= std::min(len1, len2)) {
      emit(meet());
    } else {
      emit(a);
      emit(at);
      emit(b);
    }
    return;
  }
  emit(a);
  if (join_ == LineJoin::Round) {
    // Turns within one arc step need no point between a and b.
    if (dot < cos_step_) arc(at, n1, std::atan2(std::abs(cross), dot));
  } else if ((1 + dot) / 2 >= min_miter_cos2_) {
    emit(meet());
  }
  emit(b);
}

void Stroker::cap(PointF at, PointF d) {
  if (cap_ == LineCap::Round) arc(at, left_normal(d), std::numbers::pi);
}

// The points strictly between the ends of an arc of `angle` radians around `at`, turning
// `from` (a unit vector) clockwise in the path's frame (from the left normal towards ahead).
void Stroker::arc(PointF at, PointF from, double angle) {
  const int steps = std::clamp(int(std::ceil(angle / arc_step_)), 1, kMaxArcSteps);
  const double step = angle / steps;
  const double c = std::cos(step);
  const double s = std::sin(step);
  PointF v = from;
  for (int i = 1; i < steps; ++i) {
    v = {v.x * c + v.y * s, -v.x * s + v.y * c};
    emit(add(at, scaled(v, half_)));
  }
}

}  // namespace tessivo
