#pragma once
// Where a page window opens and how small it may be dragged: sizes are given at 96 dpi and
// scaled by the monitor's dpi in integer arithmetic that truncates.

#include <cstdint>

#include "base/rect.h"

namespace tessivo {

struct WindowSize {
  int32_t width = 0;
  int32_t height = 0;
  friend constexpr bool operator==(const WindowSize&, const WindowSize&) = default;
};

// At 96 dpi.
inline constexpr WindowSize kSettingsWindowSize{920, 640};
inline constexpr WindowSize kSettingsMinimumSize{680, 460};
inline constexpr WindowSize kKeysWindowSize{720, 600};
inline constexpr WindowSize kLanguagesWindowSize{760, 640};
inline constexpr WindowSize kGuideWindowSize{960, 600};

// The window's rectangle: the size times dpi / 96, capped by the work area and centred in it
// (halves truncated). A work area without width or height gives the window none there.
IntRect page_window_placement(const IntRect& work_area, WindowSize at_96, uint32_t dpi);

// The smallest tracking size: the size times d / 96, d being the window's dpi or 96 below 97.
WindowSize minimum_track_size(WindowSize at_96, uint32_t window_dpi);

}  // namespace tessivo
