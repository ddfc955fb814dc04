#pragma once
// A rectangle of whole pixels; right and bottom are exclusive.

#include <algorithm>
#include <cstdint>

namespace tessivo {

struct IntRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;

  // 64-bit, so that the widest rectangles neither overflow nor wrap.
  constexpr int64_t width() const { return int64_t{right} - left; }
  constexpr int64_t height() const { return int64_t{bottom} - top; }
  constexpr bool is_empty() const { return right <= left || bottom <= top; }
  constexpr bool contains(int32_t x, int32_t y) const {
    return x >= left && x < right && y >= top && y < bottom;
  }
  // The common part; empty rectangles have none (the result is then empty).
  constexpr IntRect intersection(const IntRect& o) const {
    IntRect r{std::max(left, o.left), std::max(top, o.top), std::min(right, o.right),
              std::min(bottom, o.bottom)};
    if (r.is_empty()) return {};
    return r;
  }
  constexpr bool intersects(const IntRect& o) const { return !intersection(o).is_empty(); }

  friend constexpr bool operator==(const IntRect&, const IntRect&) = default;
};

}  // namespace tessivo
