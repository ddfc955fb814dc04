#include "draw/rounded_rect.h"

#include <algorithm>
#include <cmath>

namespace tessivo {

std::optional<Path> rounded_rect_path(double x, double y, double width, double height,
                                      double radius) {
  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(width) || !std::isfinite(height) ||
      width <= 0 || height <= 0) {
    return std::nullopt;
  }
  // fmin lets a NaN radius give way; a negative one would turn the corners inside out.
  const double r = std::max(std::fmin(radius, std::min(width / 2, height / 2)), 0.0);
  const double k = 0.552285 * r;
  const double right = x + width;
  const double bottom = y + height;
  PathBuilder b;
  b.move_to(x + r, y);
  b.line_to(right - r, y);
  b.cubic_to(right - r + k, y, right, y + r - k, right, y + r);
  b.line_to(right, bottom - r);
  b.cubic_to(right, bottom - r + k, right - r + k, bottom, right - r, bottom);
  b.line_to(x + r, bottom);
  b.cubic_to(x + r - k, bottom, x, bottom - r + k, x, bottom - r);
  b.line_to(x, y + r);
  b.cubic_to(x, y + r - k, x + r - k, y, x + r, y);
  b.close();
  return b.finish();
}

}  // namespace tessivo
