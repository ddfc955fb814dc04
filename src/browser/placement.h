#pragma once
// Where the browser windows go: a new window centred on the work area, and a window shown
// beside the editor's selection, stepped down and right past the other windows there.

#include <cstdint>
#include <span>

#include "base/rect.h"
#include "settings/settings.h"

namespace tessivo {

struct ScreenPoint {
  int32_t x = 0;
  int32_t y = 0;
  friend bool operator==(const ScreenPoint&, const ScreenPoint&) = default;
};

// A new browser window on a work area of W x H physical pixels: max(min(W, 960), 45% of W)
// wide and 88% of H high, centred. No DPI scaling applies.
IntRect browser_window_rect(const IntRect& work_area);

// What a window shown beside a selection is placed by.
struct BesideSelection {
  IntRect selection;  // screen pixels
  Mode mode = Mode::ai;
  IntRect work_area;  // of the monitor nearest to the selection
  float scale = 1;    // its DPI / 96
  // The frame that the window adds around its client area at that DPI: the left part (negative)
  // and the bottom part.
  int32_t frame_left = 0;
  int32_t frame_bottom = 0;
};

// The window rectangle (with its invisible resize borders outside the visible box): a box of
// 600 x 760 (720 wide for images) at the scale, at most the work area less two gaps, beside
// the selection; moved right and down by 32 (scaled) while another visible browser window's
// top-left corner stands where this one's would, unless that step would cross the work
// area's right or bottom edge.
IntRect window_beside_selection(const BesideSelection& place,
                                std::span<const ScreenPoint> other_corners);

}  // namespace tessivo
