#pragma once
// The selected region of the frozen screen: the hit test of a point against it, the three kinds
// of drag (a new region, moving it, moving edges), a click that picks the window under the
// pointer, and the pointer shape that tells what a press would do. Coordinates are frozen-image
// pixels; `bounds` is the image's rectangle.

#include <cstdint>
#include <optional>
#include <span>
#include <variant>

#include "annotation/tool.h"
#include "base/rect.h"
#include "capture/frozen_screen.h"

namespace tessivo {

struct EdgeFlags {
  bool left = false;
  bool top = false;
  bool right = false;
  bool bottom = false;

  bool any() const { return left || top || right || bottom; }
  friend bool operator==(const EdgeFlags&, const EdgeFlags&) = default;
};

struct SelectionHit {
  enum class Kind : uint8_t {
    Edges,    // within the tolerance of one edge or of a corner
    Inside,   // inside the region and near no edge
    Outside,  // no region, or neither inside nor near an edge
  };
  Kind kind = Kind::Outside;
  EdgeFlags edges;  // for Edges: at most one of left/right and one of top/bottom

  friend bool operator==(const SelectionHit&, const SelectionHit&) = default;
};

struct SelectionDrag {
  struct None {
    friend bool operator==(const None&, const None&) = default;
  };
  struct New {  // a new region from the press point clamped into the bounds
    IntPoint anchor;
    friend bool operator==(const New&, const New&) = default;
  };
  struct Move {
    IntRect start;  // the region at the press
    IntPoint anchor;
    friend bool operator==(const Move&, const Move&) = default;
  };
  struct Resize {  // the flagged edges follow the pointer
    EdgeFlags edges;
    IntPoint anchor;
    IntRect start;
    friend bool operator==(const Resize&, const Resize&) = default;
  };

  std::variant<None, New, Move, Resize> state;

  bool is_none() const { return std::holds_alternative<None>(state); }
  friend bool operator==(const SelectionDrag&, const SelectionDrag&) = default;
};

struct Selection {
  bool valid = false;  // a region exists; `rect` means nothing otherwise
  IntRect rect;        // normalised; empty only for a while during a Resize drag

  // A valid region that is not empty.
  bool has_region() const { return valid && !rect.is_empty(); }

  // The band around each edge reaches `tolerance` outwards on the left and top but stops one
  // short of it on the right and bottom. Between two edges that are both near, the nearer
  // wins, the left (top) one on a tie.
  SelectionHit hit(int32_t x, int32_t y, int32_t tolerance) const;

  // At a press: edges start a Resize, the inside a Move, anything else clears the region and
  // starts a New drag.
  void begin_drag(SelectionDrag& drag, const IntRect& bounds, int32_t x, int32_t y,
                  int32_t tolerance);
  // One pointer move while `drag` is not None. The pointer is clamped into the bounds (right
  // and bottom included); edges dragged across their opposite turn the region over.
  void drag_to(const SelectionDrag& drag, const IntRect& bounds, int32_t x, int32_t y);
  // At the button-up or the loss of capture. A region of at least 5 px in one direction stays;
  // a smaller one (a click) becomes the snap candidate clipped to the bounds when there is one.
  // The snap candidate is forgotten and the hover window hidden in every case; the caller
  // refreshes the chrome.
  void finish_drag(SelectionDrag& drag, const IntRect& bounds,
                   std::optional<IntRect>& snap_candidate, std::optional<IntRect>& hover_window);
  // The region becomes `r` clipped to the bounds, valid when that is not empty; any drag ends.
  void select_clipped(SelectionDrag& drag, const IntRect& bounds, const IntRect& r);

  friend bool operator==(const Selection&, const Selection&) = default;
};

// round(6 x scale) of the monitor under the point.
int32_t selection_tolerance(std::span<const Monitor> monitors, int32_t x, int32_t y);

// `r` moved by the least amount that puts it inside `bounds`, its size kept; a rectangle larger
// than the bounds ends on their left (top) edge.
IntRect shift_into(const IntRect& r, const IntRect& bounds);

// The smallest rectangle holding both; an empty one gives the other.
IntRect rect_union(const IntRect& a, const IntRect& b);

// The hover window at a pointer move outside any drag: hidden while a region exists, else the
// window under the pointer. True when it changed (the chrome must be refreshed).
bool update_hover_window(const Selection& selection, std::span<const IntRect> windows, int32_t x,
                         int32_t y, std::optional<IntRect>& hover_window);

// Ctrl+A: the monitor under the point (the cursor), clipped to the bounds.
void select_monitor(Selection& selection, SelectionDrag& drag, const IntRect& bounds,
                    std::span<const Monitor> monitors, int32_t x, int32_t y);

// What a press on the frozen screen does, once panels, palette and shapes have had their turn.
enum class SelectionPress : uint8_t {
  Nothing,  // outside an annotated region: it cannot be lost by a stray click
  TextBox,  // inside, Text tool
  Stroke,   // inside, any other drawing tool
  Drag,     // begin_drag (Move or Resize) without a snap candidate
  NewDrag,  // set the snap candidate to the window at the press, then begin_drag
};
SelectionPress selection_press(const Selection& selection, const SelectionHit& hit, bool has_shapes,
                               Tool tool);

enum class SelectionCursor : uint8_t {
  Arrow,     // IDC_ARROW
  Cross,     // IDC_CROSS
  IBeam,     // IDC_IBEAM
  SizeAll,   // IDC_SIZEALL
  SizeNwse,  // IDC_SIZENWSE
  SizeNesw,  // IDC_SIZENESW
  SizeWe,    // IDC_SIZEWE
  SizeNs,    // IDC_SIZENS
};
SelectionCursor selection_cursor(const SelectionHit& hit, bool has_shapes, Tool tool);

}  // namespace tessivo
