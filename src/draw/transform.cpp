#include "draw/transform.h"

#include <algorithm>
#include <cmath>

namespace tessivo {

Transform Transform::rotate(double radians) {
  const double c = std::cos(radians);
  const double s = std::sin(radians);
  return {c, s, -s, c, 0, 0};
}

bool Transform::is_finite() const {
  return std::isfinite(sx) && std::isfinite(ky) && std::isfinite(kx) && std::isfinite(sy) &&
         std::isfinite(tx) && std::isfinite(ty);
}

bool Transform::is_invertible() const {
  const double det = sx * sy - kx * ky;
  return is_finite() && std::isfinite(det) && det != 0 && std::isfinite(1 / det);
}

std::optional<Transform> Transform::inverse() const {
  if (!is_invertible()) return std::nullopt;
  const double det = sx * sy - kx * ky;
  const double isx = sy / det;
  const double iky = -ky / det;
  const double ikx = -kx / det;
  const double isy = sx / det;
  Transform inv{isx, iky, ikx, isy, -(isx * tx + ikx * ty), -(iky * tx + isy * ty)};
  if (!inv.is_finite()) return std::nullopt;
  return inv;
}

double Transform::max_scale() const {
  // The larger eigenvalue of M^T M is the square of the larger singular value.
  const double a = sx * sx + ky * ky;
  const double b = sx * kx + ky * sy;
  const double d = kx * kx + sy * sy;
  const double half_trace = (a + d) / 2;
  const double root = std::sqrt(std::max(0.0, (a - d) * (a - d) / 4 + b * b));
  return std::sqrt(half_trace + root);
}

}  // namespace tessivo
