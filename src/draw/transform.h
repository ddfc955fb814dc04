#pragma once
// Points and 2D affine transforms of the rasteriser.

#include <optional>

namespace tessivo {

struct PointF {
  double x = 0;
  double y = 0;

  friend constexpr bool operator==(const PointF&, const PointF&) = default;
};

// x' = sx x + kx y + tx, y' = ky x + sy y + ty.
struct Transform {
  double sx = 1;
  double ky = 0;
  double kx = 0;
  double sy = 1;
  double tx = 0;
  double ty = 0;

  static constexpr Transform translate(double x, double y) { return {1, 0, 0, 1, x, y}; }
  static constexpr Transform scale(double x, double y) { return {x, 0, 0, y, 0, 0}; }
  // Positive angles (radians) turn the x axis towards the y axis: clockwise on a screen.
  static Transform rotate(double radians);

  // This transform, then `next`: the result maps p to next(this(p)).
  constexpr Transform then(const Transform& next) const {
    return {next.sx * sx + next.kx * ky,           next.ky * sx + next.sy * ky,
            next.sx * kx + next.kx * sy,           next.ky * kx + next.sy * sy,
            next.sx * tx + next.kx * ty + next.tx, next.ky * tx + next.sy * ty + next.ty};
  }

  constexpr PointF apply(PointF p) const {
    return {sx * p.x + kx * p.y + tx, ky * p.x + sy * p.y + ty};
  }
  // The linear part only, for differences of points.
  constexpr PointF apply_vector(PointF v) const {
    return {sx * v.x + kx * v.y, ky * v.x + sy * v.y};
  }

  bool is_finite() const;
  bool is_identity() const { return *this == Transform{}; }
  bool is_translation() const { return sx == 1 && ky == 0 && kx == 0 && sy == 1; }
  // Finite with a linear part that does not flatten the plane.
  bool is_invertible() const;
  std::optional<Transform> inverse() const;
  // The most a length can grow under the transform (the larger singular value).
  double max_scale() const;

  friend constexpr bool operator==(const Transform&, const Transform&) = default;
};

}  // namespace tessivo
