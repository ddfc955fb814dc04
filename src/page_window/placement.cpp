#include "page_window/placement.h"

#include <algorithm>

#include "geometry/scale.h"

namespace tessivo {
namespace {

int64_t scale_size(int32_t size, uint32_t dpi) { return int64_t{size} * dpi / 96; }

// Length and offset of the window along one side of the work area.
struct Span {
  int64_t start;
  int64_t length;
};

Span centred(int32_t from, int64_t available, int64_t wanted) {
  available = std::max<int64_t>(available, 0);
  const int64_t length = std::clamp<int64_t>(wanted, 0, available);
  return {from + (available - length) / 2, length};
}

}  // namespace

IntRect page_window_placement(const IntRect& work_area, WindowSize at_96, uint32_t dpi) {
  const Span x = centred(work_area.left, work_area.width(), scale_size(at_96.width, dpi));
  const Span y = centred(work_area.top, work_area.height(), scale_size(at_96.height, dpi));
  return {saturate_i32(x.start), saturate_i32(y.start), saturate_i32(x.start + x.length),
          saturate_i32(y.start + y.length)};
}

WindowSize minimum_track_size(WindowSize at_96, uint32_t window_dpi) {
  const uint32_t dpi = window_dpi < 97 ? 96 : window_dpi;
  return {saturate_i32(scale_size(at_96.width, dpi)), saturate_i32(scale_size(at_96.height, dpi))};
}

}  // namespace tessivo
