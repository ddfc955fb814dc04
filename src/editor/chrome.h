#pragma once
// The chrome: what the editor draws over the frozen screen besides the shapes. None of it is
// stored; the layout is computed from the session whenever a paint, a hit test or an
// invalidation needs it, and the area it covers is what a change of it repaints.

#include <cstdint>
#include <optional>
#include <span>

#include "base/rect.h"
#include "editor/bubble.h"
#include "editor/editor_host.h"
#include "editor/panels.h"
#include "editor/session.h"

namespace tessivo {

struct SelectedShapeFrame {
  uint64_t index = 0;
  IntRect rect;  // the shape's bounds grown for its frame
};

struct SizeBadge {
  IntRect box;
  ChromeText text;  // "W × H", centred in the box
};

struct WindowHighlight {
  IntRect rect;
  float scale = 1;  // of the monitor at its top-left corner
};

struct WidthPreview {
  int32_t cx = 0;
  int32_t cy = 0;
  float diameter = 0;
};

struct SelectionFrame {
  IntRect rect;     // the selection
  float scale = 1;  // Z: of the monitor at its top-left corner
};

// The colour of chrome texts on their dark pills: #F2F2F2, opaque.
inline constexpr uint32_t kChromeTextColour = 0xFFF2F2F2u;

// In painting order, back to front where the painter draws them; each part may be absent.
struct ChromeLayout {
  std::optional<SelectedShapeFrame> selected_shape;
  std::optional<PanelLayout> tools;
  std::optional<PanelLayout> queries;
  std::optional<PaletteLayout> palette;
  std::optional<Bubble> bubble;
  std::optional<SizeBadge> size_badge;
  std::optional<WindowHighlight> window_highlight;
  std::optional<WidthPreview> width_preview;
  std::optional<SelectionFrame> selection;
};

// Measures texts with the session's canvas, whose font cache it may fill. The privacy model's
// `download_fraction` shows in the Mask tooltip.
ChromeLayout layout_chrome(EditorSession& session, std::optional<float> download_fraction);

// The union of everything the layout draws, with the margins the frames and rings paint
// beyond their rectangles; empty when nothing is drawn.
IntRect chrome_area(const ChromeLayout& layout);

// The size badge's box: above the anchor's top edge at its left, else its right end, clear of
// the obstacles (grown by round(6) px); else below it likewise; else inside it at its top-left.
IntRect place_size_badge(const IntRect& anchor, int32_t width, int32_t height,
                         const IntRect& monitor, float scale, std::span<const IntRect> obstacles);

// The selected shape's frame: its bounds grown by what its handle rings reach at the scale z.
IntRect selected_shape_frame_rect(const Shape& shape, float z);

// The rectangle grown by `by` on every side, saturated.
IntRect grown(const IntRect& r, int64_t by);

}  // namespace tessivo
