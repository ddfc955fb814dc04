#pragma once
// Sizes of the user interface are given at 96 dpi; on a monitor they are that size times the
// monitor's scale (dpi / 96), rounded half away from zero into an i32.

#include <algorithm>
#include <cstdint>
#include <limits>

namespace tessivo {

// round(value) half away from zero, saturated to the i32 range; a NaN gives 0.
int32_t round_saturated(float value);

// A whole-numbered value (rounded, floored or ceiled) as an i32, saturated; a NaN gives 0.
int32_t saturate_to_i32(float whole);

// `size` (at 96 dpi) times `scale`, multiplied as f32 and rounded by round_saturated.
int32_t scaled(float size, float scale);

// A 64-bit result brought into the i32 range, saturating.
constexpr int32_t saturate_i32(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

// Half of a scaled size, rounding toward zero (round(8) / 2 at 1.25 is 5).
constexpr int32_t half(int32_t size) { return size / 2; }

}  // namespace tessivo
