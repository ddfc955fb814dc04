#pragma once
// The mouse in the recorded frames: screen points mapped to video pixels, presses over the
// control panel left unmarked, and the click marks drawn onto a frame whose fourth byte the
// screen left undefined.

#include <cstdint>

#include "base/rect.h"
#include "capture/frozen_screen.h"
#include "draw/click_highlight.h"
#include "draw/pixmap.h"

namespace tessivo {

struct VideoPoint {
  float x = 0;
  float y = 0;
  friend bool operator==(const VideoPoint&, const VideoPoint&) = default;
};

// x_v = video width x (x - region left) / region width, likewise y, in 32-bit floats; a region
// side below 2 counts as 1.
VideoPoint screen_to_video(IntPoint point, const IntRect& region, uint32_t video_width,
                           uint32_t video_height);

// The marks' scale: video width x scale / region width.
float mark_scale(uint32_t video_width, float scale, const IntRect& region);

struct MousePresses {
  bool clicked = false;  // a button went down since the last frame
  bool held = false;     // a button is down now
  friend bool operator==(const MousePresses&, const MousePresses&) = default;
};

// From the buttons' GetAsyncKeyState values (high bit: down now; low bit: pressed since the
// last call); nothing counts with the cursor over the panel.
MousePresses mouse_presses(IntPoint cursor, const IntRect& panel, int16_t left, int16_t right);

// Updates the tracker for this frame and draws its marks, making the pixels under each mark
// opaque first (the source-over blend wants an opaque destination).
void draw_frame_marks(PixmapView frame, ClickTracker& tracker, float t, VideoPoint at,
                      MousePresses presses, float scale);

}  // namespace tessivo
