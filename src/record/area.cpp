#include "record/area.h"

#include <algorithm>

#include "geometry/scale.h"

namespace tessivo {
namespace {

uint32_t even_side(float side) {
  const uint32_t whole = static_cast<uint32_t>(side) & ~uint32_t{1};
  return whole < 3 ? 2 : whole;
}

}  // namespace

RecordingArea recording_area(const IntRect& selection) {
  const int64_t w = std::max<int64_t>(selection.width(), 32);
  const int64_t h = std::max<int64_t>(selection.height(), 32);
  // In 32-bit floats: a 4097 x 100 selection gives 4096 x 98 only so.
  const float c = std::min(4096.0f / float(w), 2304.0f / float(h));
  RecordingArea area;
  area.region = selection;
  if (c < 1) {
    area.video_width = even_side(float(w) * c);
    area.video_height = even_side(float(h) * c);
    return area;
  }
  area.video_width = uint32_t(w) & ~uint32_t{1};
  area.video_height = uint32_t(h) & ~uint32_t{1};
  area.region.right = saturate_i32(int64_t{selection.left} + area.video_width);
  area.region.bottom = saturate_i32(int64_t{selection.top} + area.video_height);
  return area;
}

int32_t frame_ring_width(float scale) { return std::max(1, scaled(2, scale)); }

}  // namespace tessivo
