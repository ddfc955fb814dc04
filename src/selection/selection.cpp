#include "selection/selection.h"

#include <algorithm>
#include <limits>

#include "geometry/scale.h"

namespace tessivo {
namespace {

int32_t saturate(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

// Into [lo, hi], both ends included. An inverted range (never built by the editor, whose bounds
// come from the image's size) gives lo rather than undefined behaviour.
int64_t clamp_into(int64_t v, int64_t lo, int64_t hi) { return std::max(lo, std::min(v, hi)); }

IntPoint clamp_point(const IntRect& bounds, int32_t x, int32_t y) {
  return {static_cast<int32_t>(clamp_into(x, bounds.left, bounds.right)),
          static_cast<int32_t>(clamp_into(y, bounds.top, bounds.bottom))};
}

// How far a span [lo, hi) must move to lie in [b_lo, b_hi); a span longer than the bounds
// ends on b_lo.
int64_t shift_along(int64_t lo, int64_t hi, int64_t b_lo, int64_t b_hi) {
  const int64_t to_near = b_lo - lo;
  if (to_near > 0) return to_near;
  return std::max(to_near, std::min<int64_t>(0, b_hi - hi));
}

struct Wide {
  int64_t left, top, right, bottom;
};

IntRect shifted_into(const Wide& r, const IntRect& b) {
  const int64_t dx = shift_along(r.left, r.right, b.left, b.right);
  const int64_t dy = shift_along(r.top, r.bottom, b.top, b.bottom);
  return {saturate(r.left + dx), saturate(r.top + dy), saturate(r.right + dx),
          saturate(r.bottom + dy)};
}

// Of two near edges only the nearer stays, the first one on a tie.
void keep_nearer(bool& first, bool& second, int64_t first_distance, int64_t second_distance) {
  if (!first || !second) return;
  if (second_distance < first_distance) {
    first = false;
  } else {
    second = false;
  }
}

int64_t distance(int64_t a, int64_t b) { return a > b ? a - b : b - a; }

// An edge moved by the pointer's travel along its axis, kept within the bounds.
int64_t moved_edge(int32_t start, int64_t travel, int32_t lo, int32_t hi) {
  return clamp_into(start + travel, lo, hi);
}

}  // namespace

SelectionHit Selection::hit(int32_t x, int32_t y, int32_t tolerance) const {
  if (!valid) return {};
  const int64_t t = tolerance;
  const auto& r = rect;
  if (!(r.left - t <= x && x < r.right + t && r.top - t <= y && y < r.bottom + t)) return {};
  EdgeFlags e;
  e.left = distance(x, r.left) <= t;
  e.right = distance(x, r.right) <= t;
  keep_nearer(e.left, e.right, distance(x, r.left), distance(x, r.right));
  e.top = distance(y, r.top) <= t;
  e.bottom = distance(y, r.bottom) <= t;
  keep_nearer(e.top, e.bottom, distance(y, r.top), distance(y, r.bottom));
  if (e.any()) return {SelectionHit::Kind::Edges, e};
  if (r.contains(x, y)) return {SelectionHit::Kind::Inside, {}};
  return {};
}

void Selection::begin_drag(SelectionDrag& drag, const IntRect& bounds, int32_t x, int32_t y,
                           int32_t tolerance) {
  const SelectionHit h = hit(x, y, tolerance);
  if (valid && h.kind == SelectionHit::Kind::Edges) {
    drag.state = SelectionDrag::Resize{h.edges, {x, y}, rect};
  } else if (valid && h.kind == SelectionHit::Kind::Inside) {
    drag.state = SelectionDrag::Move{rect, {x, y}};
  } else {
    valid = false;
    drag.state = SelectionDrag::New{clamp_point(bounds, x, y)};
  }
}

void Selection::drag_to(const SelectionDrag& drag, const IntRect& bounds, int32_t x, int32_t y) {
  const IntPoint p = clamp_point(bounds, x, y);
  if (const auto* n = std::get_if<SelectionDrag::New>(&drag.state)) {
    const IntPoint a = n->anchor;
    rect = {std::min(p.x, a.x), std::min(p.y, a.y), std::max(p.x, a.x), std::max(p.y, a.y)};
    valid = p.x != a.x && p.y != a.y;  // a move along one axis only draws nothing
  } else if (const auto* m = std::get_if<SelectionDrag::Move>(&drag.state)) {
    const int64_t dx = int64_t{p.x} - m->anchor.x;
    const int64_t dy = int64_t{p.y} - m->anchor.y;
    const IntRect& s = m->start;
    rect = shifted_into({s.left + dx, s.top + dy, s.right + dx, s.bottom + dy}, bounds);
    valid = true;
  } else if (const auto* z = std::get_if<SelectionDrag::Resize>(&drag.state)) {
    const int64_t dx = int64_t{p.x} - z->anchor.x;
    const int64_t dy = int64_t{p.y} - z->anchor.y;
    const IntRect& s = z->start;
    const int64_t l = z->edges.left ? moved_edge(s.left, dx, bounds.left, bounds.right) : s.left;
    const int64_t r = z->edges.right ? moved_edge(s.right, dx, bounds.left, bounds.right) : s.right;
    const int64_t t = z->edges.top ? moved_edge(s.top, dy, bounds.top, bounds.bottom) : s.top;
    const int64_t b =
        z->edges.bottom ? moved_edge(s.bottom, dy, bounds.top, bounds.bottom) : s.bottom;
    // Across the opposite edge the region turns over instead of stopping.
    rect = {saturate(std::min(l, r)), saturate(std::min(t, b)), saturate(std::max(l, r)),
            saturate(std::max(t, b))};
    valid = true;  // even when empty: finish_drag removes it
  }
}

void Selection::finish_drag(SelectionDrag& drag, const IntRect& bounds,
                            std::optional<IntRect>& snap_candidate,
                            std::optional<IntRect>& hover_window) {
  drag.state = SelectionDrag::None{};
  const bool drawn = has_region() && (rect.width() >= 5 || rect.height() >= 5);
  if (!drawn) {
    // A click, or a drag too short to mean a region: the window under the press, if any.
    if (valid && rect.is_empty()) valid = false;
    if (snap_candidate) select_clipped(drag, bounds, *snap_candidate);
  }
  snap_candidate.reset();
  hover_window.reset();
}

void Selection::select_clipped(SelectionDrag& drag, const IntRect& bounds, const IntRect& r) {
  rect = r.intersection(bounds);
  valid = !rect.is_empty();
  drag.state = SelectionDrag::None{};
}

int32_t selection_tolerance(std::span<const Monitor> monitors, int32_t x, int32_t y) {
  return scaled(6.0f, monitor_at(monitors, x, y).scale);
}

IntRect shift_into(const IntRect& r, const IntRect& bounds) {
  return shifted_into({r.left, r.top, r.right, r.bottom}, bounds);
}

IntRect rect_union(const IntRect& a, const IntRect& b) {
  if (a.is_empty()) return b;
  if (b.is_empty()) return a;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
          std::max(a.bottom, b.bottom)};
}

bool update_hover_window(const Selection& selection, std::span<const IntRect> windows, int32_t x,
                         int32_t y, std::optional<IntRect>& hover_window) {
  const std::optional<IntRect> next = selection.valid ? std::nullopt : window_at(windows, x, y);
  if (next == hover_window) return false;
  hover_window = next;
  return true;
}

void select_monitor(Selection& selection, SelectionDrag& drag, const IntRect& bounds,
                    std::span<const Monitor> monitors, int32_t x, int32_t y) {
  selection.select_clipped(drag, bounds, monitor_at(monitors, x, y).rect());
}

SelectionPress selection_press(const Selection& selection, const SelectionHit& hit, bool has_shapes,
                               Tool tool) {
  if (!selection.has_region()) return SelectionPress::NewDrag;
  switch (hit.kind) {
    case SelectionHit::Kind::Outside:
      return has_shapes ? SelectionPress::Nothing : SelectionPress::NewDrag;
    case SelectionHit::Kind::Edges:
      return SelectionPress::Drag;
    case SelectionHit::Kind::Inside:
      break;
  }
  if (tool == Tool::None) return SelectionPress::Drag;
  return tool == Tool::Text ? SelectionPress::TextBox : SelectionPress::Stroke;
}

SelectionCursor selection_cursor(const SelectionHit& hit, bool has_shapes, Tool tool) {
  switch (hit.kind) {
    case SelectionHit::Kind::Outside:
      return has_shapes ? SelectionCursor::Arrow : SelectionCursor::Cross;
    case SelectionHit::Kind::Inside:
      if (tool == Tool::Text) return SelectionCursor::IBeam;
      return tool == Tool::None ? SelectionCursor::SizeAll : SelectionCursor::Cross;
    case SelectionHit::Kind::Edges:
      break;
  }
  const EdgeFlags& e = hit.edges;
  const bool horizontal = e.left || e.right;
  const bool vertical = e.top || e.bottom;
  if (horizontal && vertical) {
    return (e.left == e.top) ? SelectionCursor::SizeNwse : SelectionCursor::SizeNesw;
  }
  return horizontal ? SelectionCursor::SizeWe : SelectionCursor::SizeNs;
}

}  // namespace tessivo
