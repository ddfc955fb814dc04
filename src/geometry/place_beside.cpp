#include "geometry/place_beside.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tessivo {
namespace {

constexpr int64_t kLowest = -(int64_t{1} << 30);
constexpr int64_t kHighest = (int64_t{1} << 30) - 1;

int64_t gap_of(float scale) {
  const double gap = std::round(8.0 * double(scale));
  if (std::isnan(gap)) return 0;
  if (gap > std::numeric_limits<int32_t>::max() || gap < std::numeric_limits<int32_t>::min()) {
    return std::numeric_limits<int32_t>::max();
  }
  return int64_t(gap);
}

int64_t in_range(int64_t v) { return std::clamp(v, kLowest, kHighest); }

// 64-bit edges, so that nothing on the way overflows.
struct Edges {
  int64_t left, top, right, bottom;
};

Edges edges_of(const IntRect& r) {
  return {in_range(r.left), in_range(r.top), in_range(r.right), in_range(r.bottom)};
}

// `start` moved into [low, high) for a length: pushed back by what passes `high`, never
// before `low`.
int64_t moved_into(int64_t start, int64_t length, int64_t low, int64_t high) {
  if (start < low) return low;
  return std::max(start - std::max<int64_t>(0, start + length - high), low);
}

}  // namespace

IntRect place_beside(const IntRect& anchor, int32_t width, int32_t height, float scale,
                     const IntRect& bounds) {
  const Edges a = edges_of(anchor);
  const Edges r = edges_of(bounds);
  const int64_t w = std::max(width, 0), h = std::max(height, 0);
  const int64_t g = gap_of(scale);
  const Edges inner{r.left + g, r.top + g, r.right - g, r.bottom - g};

  const int64_t side_top = moved_into(a.top, h, inner.top, inner.bottom);
  const int64_t flat_left = moved_into(a.left, w, inner.left, inner.right);
  const struct {
    int64_t left, top;
  } candidates[] = {
      {a.right + g, side_top},
      {a.left - g - w, side_top},
      {flat_left, a.bottom + g},
      {flat_left, a.top - g - h},
  };
  int64_t left = candidates[0].left, top = candidates[0].top;
  bool fits = false;
  for (const auto& c : candidates) {
    if (c.left >= inner.left && c.top >= inner.top && c.left + w <= inner.right &&
        c.top + h <= inner.bottom) {
      left = c.left, top = c.top, fits = true;
      break;
    }
  }
  if (!fits) {
    left = std::max(std::min(left, inner.right - w), inner.left);
    top = std::max(std::min(top, inner.bottom - h), inner.top);
  }
  return {int32_t(in_range(left)), int32_t(in_range(top)), int32_t(in_range(left + w)),
          int32_t(in_range(top + h))};
}

}  // namespace tessivo
