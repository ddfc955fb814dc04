#include "draw/path.h"

#include <algorithm>
#include <cmath>

namespace tessivo {

namespace {

// The control distance that makes a cubic quarter curve follow a circle of radius 1.
constexpr double kKappa = 0.5522847498307936;

bool positive_finite(double v) { return std::isfinite(v) && v > 0; }

}  // namespace

void PathBuilder::move_to(double x, double y) {
  if (open_move_) {
    points_.back() = {x, y};
  } else {
    verbs_.push_back(PathVerb::Move);
    points_.push_back({x, y});
  }
  start_ = {x, y};
  has_current_ = true;
  open_move_ = true;
}

void PathBuilder::begin_segment() {
  if (!has_current_) {
    spoiled_ = true;
    has_current_ = true;  // keep the point bookkeeping consistent; the path is refused anyway
    verbs_.push_back(PathVerb::Move);
    points_.push_back({0, 0});
  } else if (!verbs_.empty() && verbs_.back() == PathVerb::Close) {
    verbs_.push_back(PathVerb::Move);
    points_.push_back(start_);
  }
  open_move_ = false;
}

void PathBuilder::line_to(double x, double y) {
  begin_segment();
  verbs_.push_back(PathVerb::Line);
  points_.push_back({x, y});
}

void PathBuilder::quad_to(double cx, double cy, double x, double y) {
  begin_segment();
  verbs_.push_back(PathVerb::Quad);
  points_.push_back({cx, cy});
  points_.push_back({x, y});
}

void PathBuilder::cubic_to(double c1x, double c1y, double c2x, double c2y, double x, double y) {
  begin_segment();
  verbs_.push_back(PathVerb::Cubic);
  points_.push_back({c1x, c1y});
  points_.push_back({c2x, c2y});
  points_.push_back({x, y});
}

void PathBuilder::close() {
  if (!has_current_ || open_move_ || verbs_.empty() || verbs_.back() == PathVerb::Close) return;
  verbs_.push_back(PathVerb::Close);
}

void PathBuilder::add_rect(double x, double y, double width, double height) {
  if (!positive_finite(width) || !positive_finite(height)) {
    spoiled_ = true;
    return;
  }
  move_to(x, y);
  line_to(x + width, y);
  line_to(x + width, y + height);
  line_to(x, y + height);
  close();
}

void PathBuilder::add_oval(double x, double y, double width, double height) {
  if (!positive_finite(width) || !positive_finite(height)) {
    spoiled_ = true;
    return;
  }
  const double rx = width / 2;
  const double ry = height / 2;
  const double cx = x + rx;
  const double cy = y + ry;
  const double kx = rx * kKappa;
  const double ky = ry * kKappa;
  move_to(cx + rx, cy);
  cubic_to(cx + rx, cy + ky, cx + kx, cy + ry, cx, cy + ry);
  cubic_to(cx - kx, cy + ry, cx - rx, cy + ky, cx - rx, cy);
  cubic_to(cx - rx, cy - ky, cx - kx, cy - ry, cx, cy - ry);
  cubic_to(cx + kx, cy - ry, cx + rx, cy - ky, cx + rx, cy);
  close();
}

void PathBuilder::add_circle(double cx, double cy, double radius) {
  if (!positive_finite(radius)) {
    spoiled_ = true;
    return;
  }
  add_oval(cx - radius, cy - radius, 2 * radius, 2 * radius);
}

std::optional<Path> PathBuilder::finish() {
  PathBuilder taken = std::move(*this);
  *this = PathBuilder();
  if (taken.open_move_) {
    taken.verbs_.pop_back();
    taken.points_.pop_back();
  }
  const bool has_segment = std::any_of(taken.verbs_.begin(), taken.verbs_.end(), [](PathVerb v) {
    return v != PathVerb::Move && v != PathVerb::Close;
  });
  if (taken.spoiled_ || !has_segment) return std::nullopt;
  BoundsF b{taken.points_[0].x, taken.points_[0].y, taken.points_[0].x, taken.points_[0].y};
  for (const PointF& p : taken.points_) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return std::nullopt;
    b.left = std::min(b.left, p.x);
    b.top = std::min(b.top, p.y);
    b.right = std::max(b.right, p.x);
    b.bottom = std::max(b.bottom, p.y);
  }
  Path path;
  path.verbs_ = std::move(taken.verbs_);
  path.points_ = std::move(taken.points_);
  path.bounds_ = b;
  return path;
}

std::optional<Path> rect_path(double x, double y, double width, double height) {
  PathBuilder b;
  b.add_rect(x, y, width, height);
  return b.finish();
}

std::optional<Path> oval_path(double x, double y, double width, double height) {
  PathBuilder b;
  b.add_oval(x, y, width, height);
  return b.finish();
}

std::optional<Path> circle_path(double cx, double cy, double radius) {
  PathBuilder b;
  b.add_circle(cx, cy, radius);
  return b.finish();
}

}  // namespace tessivo
