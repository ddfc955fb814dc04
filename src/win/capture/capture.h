#pragma once
// Freezing the screen: the whole virtual screen copied in one blit, the monitors with their
// scale, and the visible top-level windows that a selection can snap to.

#include <windows.h>

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/rect.h"
#include "capture/frozen_screen.h"
#include "win/gdi/gdi.h"

namespace tessivo::win {

// The virtual screen as GetSystemMetrics gives it now.
VirtualScreen virtual_screen();

// The picture of the virtual screen (every alpha byte 255), its monitors and its snap windows;
// the canvas's or the blit's Windows error.
Result<FrozenScreen> grab_screen();
// The same for that virtual screen, blitted into `into` when it has the screen's size (a fresh
// buffer about to be painted over, left holding the screen's bytes as the blit gave them),
// else into a canvas of its own.
Result<FrozenScreen> grab_screen(const VirtualScreen& screen, const GdiCanvas* into);

struct ListedMonitor {
  HMONITOR handle = nullptr;
  RECT rect{};
};

// EnumDisplayMonitors' callback: appends to the std::vector<ListedMonitor> at `data`.
BOOL CALLBACK collect_monitor(HMONITOR monitor, HDC dc, LPRECT rect, LPARAM data);
// EnumWindows' callback: appends to the std::vector<HWND> at `data`.
BOOL CALLBACK collect_window(HWND window, LPARAM data);

// The monitor in frozen-image coordinates with its effective dpi's scale (1.0 when the dpi
// cannot be read).
Monitor monitor_scale(HMONITOR monitor, const RECT& rect, const VirtualScreen& screen);

// The window's rectangle in screen coordinates when it is one to snap to: DWM's extended frame
// bounds where DWM gives them, else the window rectangle.
std::optional<IntRect> snap_window_rect(HWND window);

// The snap rectangles of the windows (in z-order) in frozen-image coordinates, clipped, with
// slivers of 7 px and less left out.
std::vector<IntRect> window_rects_in_screen(std::span<const HWND> windows,
                                            const VirtualScreen& screen);

// The cursor in frozen-image coordinates; the screen's (0, 0) when it cannot be read.
IntPoint cursor_in_image(const FrozenScreen& frozen);

// The title of the error balloon when the screen could not be frozen, translated.
std::string_view freeze_failure_title();

}  // namespace tessivo::win
