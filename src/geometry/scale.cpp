#include "geometry/scale.h"

#include <cmath>
#include <limits>

namespace tessivo {

int32_t saturate_to_i32(float whole) {
  if (std::isnan(whole)) return 0;
  // 2^31 is exactly representable as a float; every float below it fits into an i32.
  if (whole >= 2147483648.0f) return std::numeric_limits<int32_t>::max();
  if (whole <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(whole);
}

int32_t round_saturated(float value) { return saturate_to_i32(std::round(value)); }

int32_t scaled(float size, float scale) { return round_saturated(size * scale); }

}  // namespace tessivo
