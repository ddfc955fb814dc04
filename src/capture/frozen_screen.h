#pragma once
// The frozen screen: the picture of the whole virtual screen, its monitors with their scale and
// the rectangles of the windows a selection can snap to. Frozen-image coordinates are screen
// coordinates minus the virtual screen's top-left corner.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "base/rect.h"
#include "image/image.h"

namespace tessivo {

struct Monitor {
  int32_t left = 0;  // in frozen-image coordinates, right and bottom exclusive
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  float scale = 1.0f;  // effective horizontal dpi / 96

  IntRect rect() const { return {left, top, right, bottom}; }
  friend bool operator==(const Monitor&, const Monitor&) = default;
};

// The virtual screen in screen coordinates, as GetSystemMetrics gives it.
struct VirtualScreen {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
};

struct IntPoint {
  int32_t x = 0;
  int32_t y = 0;
  friend bool operator==(const IntPoint&, const IntPoint&) = default;
};

// The first monitor whose rectangle holds the point, else the first monitor; a list that is
// empty (never so in a FrozenScreen) gives a monitor of no size at scale 1.
Monitor monitor_at(std::span<const Monitor> monitors, int32_t x, int32_t y);

// The first rectangle that holds the point: the window highest in the z-order there.
std::optional<IntRect> window_at(std::span<const IntRect> windows, int32_t x, int32_t y);

struct FrozenScreen {
  Image image;                    // every alpha byte 255
  std::vector<Monitor> monitors;  // in the order Windows lists them; never empty
  std::vector<IntRect> windows;   // snap rectangles, highest in the z-order first
  int32_t origin_x = 0;           // the virtual screen's top-left in screen coordinates
  int32_t origin_y = 0;

  Monitor monitor_at(int32_t x, int32_t y) const { return tessivo::monitor_at(monitors, x, y); }
  std::optional<IntRect> window_at(int32_t x, int32_t y) const {
    return tessivo::window_at(windows, x, y);
  }
  // A screen position (such as the cursor's) in frozen-image coordinates, saturated.
  IntPoint from_screen(int32_t screen_x, int32_t screen_y) const;
  // The virtual screen in screen coordinates: the origin and the image's size.
  IntRect screen_rect() const;
};

// A monitor rectangle in screen coordinates, moved into frozen-image coordinates, with the
// scale of its effective dpi.
Monitor monitor_in_image(const IntRect& screen_rect, const VirtualScreen& screen, uint32_t dpi_x);

// The listed monitors, or one monitor of the whole virtual screen at scale 1 when Windows
// listed none.
std::vector<Monitor> monitors_or_whole(std::vector<Monitor> listed, const VirtualScreen& screen);

// A window's snap rectangle (screen coordinates) moved into the frozen image and clipped to it;
// nothing when the clipped rectangle is 7 px wide or tall or less.
std::optional<IntRect> window_rect_in_screen(const IntRect& screen_rect,
                                             const VirtualScreen& screen);

}  // namespace tessivo
