#pragma once
// Which top-level windows a selection can snap to. The questions are asked of a WindowProbe in a
// fixed order and only as far as needed, so a window ruled out early costs few system calls.

#include <cstdint>
#include <optional>
#include <string>

#include "base/rect.h"

namespace tessivo {

// The extended window styles and layered-window flag the filter looks at (Windows' values).
inline constexpr uint32_t kExToolWindow = 0x00000080;   // WS_EX_TOOLWINDOW
inline constexpr uint32_t kExTransparent = 0x00000020;  // WS_EX_TRANSPARENT
inline constexpr uint32_t kExLayered = 0x00080000;      // WS_EX_LAYERED
inline constexpr uint32_t kLayeredAlpha = 0x00000002;   // LWA_ALPHA

struct LayeredAttributes {
  uint8_t alpha = 255;
  uint32_t flags = 0;
};

// One window's answers; rectangles are in screen coordinates.
class WindowProbe {
 public:
  virtual ~WindowProbe() = default;
  virtual bool is_visible() = 0;
  virtual bool is_iconic() = 0;
  virtual uint32_t extended_style() = 0;
  // Nothing when the query fails.
  virtual std::optional<LayeredAttributes> layered_attributes() = 0;
  // Non-zero when the window is cloaked; 0 also when the query fails.
  virtual uint32_t cloaked() = 0;
  // The class name as far as a buffer of 32 UTF-16 units holds it.
  virtual std::u16string class_name() = 0;
  // DWM's extended frame bounds; nothing where DWM does not give them.
  virtual std::optional<IntRect> extended_frame_bounds() = 0;
  virtual std::optional<IntRect> window_rect() = 0;
};

// The rectangle to snap to, or nothing for a hidden, minimised, tool, click-through, fully
// transparent layered or cloaked window, for the desktop ("Progman", "WorkerW") and for a
// window whose rectangle cannot be read.
std::optional<IntRect> snap_window_rect(WindowProbe& window);

}  // namespace tessivo
