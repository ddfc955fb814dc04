#include "browser/placement.h"

#include <algorithm>

#include "geometry/place_beside.h"
#include "geometry/scale.h"

namespace tessivo {

IntRect browser_window_rect(const IntRect& work_area) {
  const int64_t w = work_area.width(), h = work_area.height();
  const int64_t width = std::max(std::min<int64_t>(w, 960), w * 45 / 100);
  const int64_t height = h * 88 / 100;
  const int64_t left = work_area.left + (w - width) / 2;
  const int64_t top = work_area.top + (h - height) / 2;
  return {int32_t(left), int32_t(top), int32_t(left + width), int32_t(top + height)};
}

IntRect window_beside_selection(const BesideSelection& place,
                                std::span<const ScreenPoint> other_corners) {
  const float s = place.scale;
  const int64_t gap = scaled(8, s);
  int64_t width = scaled(place.mode == Mode::images ? 720 : 600, s);
  int64_t height = scaled(760, s);
  width = std::max<int64_t>(0, std::min(width, place.work_area.width() - 2 * gap));
  height = std::max<int64_t>(0, std::min(height, place.work_area.height() - 2 * gap));
  IntRect box = place_beside(place.selection, int32_t(width), int32_t(height), s, place.work_area);

  const int32_t step = scaled(32, s);
  const auto taken = [&](const IntRect& b) {
    const ScreenPoint corner{b.left + place.frame_left + 1, b.top};
    return std::find(other_corners.begin(), other_corners.end(), corner) != other_corners.end();
  };
  while (taken(box)) {
    if (int64_t{box.right} + step > place.work_area.right ||
        int64_t{box.bottom} + step > place.work_area.bottom) {
      break;
    }
    box = {box.left + step, box.top + step, box.right + step, box.bottom + step};
  }
  return {box.left + place.frame_left + 1, box.top, box.right - place.frame_left - 1,
          box.bottom + place.frame_bottom - 1};
}

}  // namespace tessivo
