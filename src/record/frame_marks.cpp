#include "record/frame_marks.h"

#include <algorithm>
#include <cmath>

namespace tessivo {
namespace {

float side_of(int64_t side) { return side < 2 ? 1.0f : float(side); }

// The fourth byte 255 in the box that a mark of that radius and stroke can touch.
void make_opaque(PixmapView frame, const ClickHighlight& mark, float scale) {
  const float reach = mark.radius + 2 * scale + 2;
  const int left = int(std::clamp(std::floor(mark.x - reach), 0.0f, float(frame.width())));
  const int right = int(std::clamp(std::ceil(mark.x + reach), 0.0f, float(frame.width())));
  const int top = int(std::clamp(std::floor(mark.y - reach), 0.0f, float(frame.height())));
  const int bottom = int(std::clamp(std::ceil(mark.y + reach), 0.0f, float(frame.height())));
  for (int y = top; y < bottom; ++y) {
    uint8_t* p = frame.pixel(left, y) + 3;
    for (int x = left; x < right; ++x, p += 4) *p = 255;
  }
}

}  // namespace

VideoPoint screen_to_video(IntPoint point, const IntRect& region, uint32_t video_width,
                           uint32_t video_height) {
  return {float(video_width) * float(int64_t{point.x} - region.left) / side_of(region.width()),
          float(video_height) * float(int64_t{point.y} - region.top) / side_of(region.height())};
}

float mark_scale(uint32_t video_width, float scale, const IntRect& region) {
  return float(video_width) * scale / side_of(region.width());
}

MousePresses mouse_presses(IntPoint cursor, const IntRect& panel, int16_t left, int16_t right) {
  if (panel.contains(cursor.x, cursor.y)) return {};
  const auto bits = [&](int16_t mask) { return ((left | right) & mask) != 0; };
  return {bits(1), bits(int16_t(0x8000))};
}

void draw_frame_marks(PixmapView frame, ClickTracker& tracker, float t, VideoPoint at,
                      MousePresses presses, float scale) {
  tracker.update(t, at.x, at.y, presses.clicked, presses.held);
  for (const ClickHighlight& mark : click_highlights(tracker, t, scale)) {
    make_opaque(frame, mark, scale);
    draw_click_highlight(frame, mark, scale);
  }
}

}  // namespace tessivo
