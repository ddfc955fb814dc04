#pragma once
// Paths: subpaths of lines and quadratic and cubic curves, open or closed.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "draw/transform.h"

namespace tessivo {

enum class PathVerb : uint8_t {
  Move,   // 1 point: starts a subpath
  Line,   // 1 point
  Quad,   // 2 points: control, end
  Cubic,  // 3 points: control, control, end
  Close,  // no point: back to the subpath's start
};

struct BoundsF {
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;
};

// A finished path: at least one segment, every coordinate finite, each subpath starting with
// Move. Made by PathBuilder or the shape functions below.
class Path {
 public:
  std::span<const PathVerb> verbs() const { return verbs_; }
  std::span<const PointF> points() const { return points_; }
  // The box of every point, control points included.
  BoundsF bounds() const { return bounds_; }

 private:
  std::vector<PathVerb> verbs_;
  std::vector<PointF> points_;
  BoundsF bounds_;

  friend class PathBuilder;
};

class PathBuilder {
 public:
  void move_to(double x, double y);
  // Segments need a current point: a segment before the first move_to spoils the path. After
  // close the current point is the closed subpath's start, where the next segment begins.
  void line_to(double x, double y);
  void quad_to(double cx, double cy, double x, double y);
  void cubic_to(double c1x, double c1y, double c2x, double c2y, double x, double y);
  void close();

  // Closed subpaths of their own, clockwise on a screen (y down).
  void add_rect(double x, double y, double width, double height);
  void add_oval(double x, double y, double width, double height);
  void add_circle(double cx, double cy, double radius);

  // The path, or nothing when it has no segment, holds a coordinate that is not finite or was
  // spoiled. The builder is emptied either way.
  std::optional<Path> finish();

 private:
  void begin_segment();

  std::vector<PathVerb> verbs_;
  std::vector<PointF> points_;
  PointF start_;
  bool has_current_ = false;
  bool open_move_ = false;  // the last verb is a Move with no segment yet
  bool spoiled_ = false;
};

// Nothing unless width and height are above 0 and everything is finite.
std::optional<Path> rect_path(double x, double y, double width, double height);
// The oval inscribed in the rectangle; nothing unless width and height are above 0.
std::optional<Path> oval_path(double x, double y, double width, double height);
// Nothing unless the radius is above 0.
std::optional<Path> circle_path(double cx, double cy, double radius);

}  // namespace tessivo
