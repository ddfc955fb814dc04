#include "geometry/scale.h"

#include <cmath>
#include <limits>

namespace tessivo {

int32_t round_saturated(float value) {
  if (std::isnan(value)) return 0;
  const float rounded = std::round(value);
  // 2^31 is exactly representable as a float; every float below it fits into an i32.
  if (rounded >= 2147483648.0f) return std::numeric_limits<int32_t>::max();
  if (rounded <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(rounded);
}

int32_t scaled(float size, float scale) { return round_saturated(size * scale); }

}  // namespace tessivo
