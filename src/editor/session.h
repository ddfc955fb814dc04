#pragma once
// One frozen-screen editing session: the grabbed picture and everything the user does on it
// until the editor closes. Coordinates are frozen-image pixels, whose (0, 0) is the virtual
// screen's top-left corner; sizes given at 96 dpi are multiplied by the scale of the monitor
// concerned.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "annotation/history.h"
#include "annotation/shape.h"
#include "annotation/tool.h"
#include "base/error.h"
#include "base/rect.h"
#include "capture/frozen_screen.h"
#include "color/color.h"
#include "draw/painter.h"
#include "draw/pixmap.h"
#include "draw/shape_layer.h"
#include "editor/editor_host.h"
#include "editor/panel_cache.h"
#include "image/image.h"
#include "panel/panel.h"
#include "selection/selection.h"
#include "settings/settings.h"

namespace tessivo {

// A committed shape, or one of its handles, being dragged.
struct ShapeDrag {
  enum class Kind : uint64_t { Handle = 0, Body = 1 };
  Kind kind = Kind::Body;
  uint64_t handle = 0;  // for Handle
  Shape shape_before;   // the shape as it was at the press
  uint64_t shape_index = 0;
  ShapePoint start;    // the press point plus 0.5 in both axes
  bool moved = false;  // the pointer has travelled 3 x scale px; until then nothing moves
};

// What a press grabs: a handle of the selected shape, or a shape's body.
struct ShapeHit {
  uint64_t index = 0;
  ShapeDrag::Kind kind = ShapeDrag::Kind::Body;
  uint64_t handle = 0;  // for Handle
  friend bool operator==(const ShapeHit&, const ShapeHit&) = default;
};

// How a press-and-hold of a chat-mode query button was started.
enum class HoldKind : uint16_t { Key = 0, Mouse = 1, None = 2 };

struct HoldState {
  uint64_t button = 0;  // index of the query button
  HoldKind kind = HoldKind::None;
  uint16_t key = 0;  // the virtual key of a key hold
};

// A query button's request in flight.
struct PendingQuery {
  Image picture;  // the rendered selection that was sent
  uint64_t request = 0;
  uint64_t button = 0;
};

struct SpokenQuestion {
  Image picture;      // the rendered selection
  std::string heard;  // the words recognised so far
  uint64_t request = 0;
  uint64_t button = 0;
  HoldKind origin_kind = HoldKind::None;  // what started it
  uint16_t origin_key = 0;
  bool listening = false;   // the page reported that the microphone listens
  bool dot_visible = true;  // the blinking dot
  bool released = false;    // the key or button was let go
};

// Text being typed with the text tool.
struct TextBox {
  std::string text;  // lines separated by line feeds
  std::optional<Shape> shape;
  uint64_t edited_index = 0;
  std::optional<Shape> edited;  // the committed Text shape taken out for editing
  int32_t x = 0;                // the top-left corner of the first line's text
  int32_t y = 0;
  uint64_t caret = 0;  // byte offset, on a character boundary
  IntRect caret_rect;
  ShapeColour colour;
  float size = 4;  // in drawing-width units, 1 to 50
  bool caret_visible = true;
};

// A short message beside a panel button.
struct Toast {
  PanelItem anchor;
  std::string text;
};

struct WidthPreviewState {
  bool shown = false;
  int32_t x = 0;
  int32_t y = 0;
};

// The opaque red of the first default colour, the palette of last resort.
inline constexpr Color kFallbackColour = rgba(0xE5, 0x39, 0x35);

struct EditorSession {
  std::optional<uint64_t> selected_shape;
  std::optional<ShapeDrag> shape_drag;
  FrozenScreen frozen;
  std::vector<Color> palette;
  ShapeHistory history;
  // The session's fonts live in `canvas`, which deletes them with itself.
  std::optional<ShapeLayer> shape_layer;
  Painter layer_painter;  // draws the shape layer, keeping its scratch memory between paints
  std::optional<PendingQuery> pending_query;
  std::optional<SpokenQuestion> spoken_question;
  std::optional<TextBox> text_box;
  std::optional<Toast> toast;
  std::optional<DrawStroke> stroke;
  Selection selection;
  SelectionDrag selection_drag;
  IntRect bounds;  // (0, 0, image width, image height)
  HoldState hold;
  PanelItem hover_item;
  PanelItem busy;                            // Mask or CopyText while its worker runs
  uint64_t busy_run = 0;                     // that worker's run number
  std::shared_ptr<const Settings> settings;  // as in force when the session began
  std::unique_ptr<EditorSurface> canvas;     // the back buffer, as large as the image
  uint64_t colour_index = 0;
  WidthPreviewState width_preview;
  std::optional<IntRect> hover_window;    // offered as the selection while none exists
  std::optional<IntRect> snap_candidate;  // the window under the press of a New drag
  std::optional<IntRect> last_chrome;     // the chrome area invalidated last
  float width = 4;                        // stroke width at 96 dpi, 1 to 50
  bool composite_dirty = false;
  bool tooltip_shown = false;
  bool palette_shown = false;
  Tool tool = Tool::None;
  PanelCache panel_cache;  // the panels as painted lately

  // Grabs the screen through the host and builds a session around it: the palette of the
  // settings' colours (or the fallback red), the remembered colour lowered into the palette,
  // the remembered width or else the settings' width, and a back buffer of the image's size.
  // The grab's or the buffer's error otherwise.
  static Result<EditorSession> freeze(EditorHost& host, std::shared_ptr<const Settings> settings,
                                      uint64_t remembered_colour,
                                      std::optional<float> remembered_width);

  // No query pending, no hold, no spoken question, no worker running.
  bool is_idle() const;
  bool has_shapes() const { return !history.shapes.empty(); }
  // The palette colour at `colour_index` (the last one when the index lies beyond it).
  ShapeColour current_colour() const {
    return Rgba::from_word(palette[std::min<uint64_t>(colour_index, palette.size() - 1)]);
  }
  Monitor monitor_at(int32_t x, int32_t y) const { return frozen.monitor_at(x, y); }
  float scale_at(int32_t x, int32_t y) const { return monitor_at(x, y).scale; }
  // A screen position (the cursor's) in image coordinates.
  IntPoint from_screen(IntPoint screen) const { return frozen.from_screen(screen.x, screen.y); }
  // A valid, non-empty selection while no click on a window is pending.
  bool has_normal_selection() const;
  // A snap candidate exists, a selection drag runs and the region is absent or at most 4 x 4.
  bool click_to_window_pending() const;
};

}  // namespace tessivo
