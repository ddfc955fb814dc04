#pragma once
// The highlights that a screen recording burns into its frames where the mouse buttons were
// pressed: a dot under a held button, which fades once it is let go, and a ring that widens and
// fades from every press. Times are seconds on the recording's clock; positions and radii are
// pixels of the recorded frame; s is the scale of the recorded monitor.

#include <cstdint>
#include <vector>

#include "draw/pixmap.h"

namespace tessivo {

// The recorder's memory of the mouse buttons, updated once a frame.
struct ClickTracker {
  struct Click {
    float x = 0;
    float y = 0;
    float time = 0;
  };
  enum State : uint32_t { Held = 0, Released = 1, Idle = 2 };

  std::vector<Click> clicks;  // the presses of the last 0.5 s, oldest first
  uint32_t state = Idle;      // Released: the dot fades; Idle: no dot
  float released_at = 0;
  float x = 0;  // where the held button's dot is
  float y = 0;
  float pressed_at = 0;
  bool was_held = false;  // a button was down at the previous update

  // One frame's mouse: `pressed`, a button went down since the previous frame with the pointer
  // in the recorded region; `held`, such a button is down now with the pointer inside.
  void update(float t, float x, float y, bool pressed, bool held);
};

struct ClickHighlight {
  float x = 0;
  float y = 0;
  float radius = 0;
  float alpha = 0;    // 0 to 1
  bool ring = false;  // false: the dot
};

// The held button's dot first (unless idle), then one ring per remembered press, oldest first.
std::vector<ClickHighlight> click_highlights(const ClickTracker& tracker, float t, float scale);

// A ring white under the accent colour, or a faint accent dot.
void draw_click_highlight(PixmapView frame, const ClickHighlight& highlight, float scale);

}  // namespace tessivo
