#include "editor/annotate.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <variant>

#include "editor/chrome.h"
#include "editor/editor.h"
#include "magic/magic.h"
#include "selection/selection.h"

namespace tessivo {
namespace {

constexpr float kFreehandStep = 1.0f;
constexpr float kClickSize = 2.0f;

ShapePoint plus(ShapePoint a, ShapePoint b) { return {a.x + b.x, a.y + b.y}; }
ShapePoint minus(ShapePoint a, ShapePoint b) { return {a.x - b.x, a.y - b.y}; }

// The end of a line or arrow, or the second corner of a rectangle, put at `p` around `fixed`.
ShapePoint shifted(ShapePoint fixed, ShapePoint p, bool shift, bool square) {
  if (!shift) return p;
  return square ? square_corner(fixed, p) : snap_to_45(fixed, p);
}

struct Mover {
  float dx, dy;

  Geometry operator()(const Freehand& f) const {
    Freehand moved = f;
    moved.edit_points([&](std::vector<ShapePoint>& points) {
      for (ShapePoint& p : points) p = {p.x + dx, p.y + dy};
    });
    return moved;
  }
  template <class S>
  requires requires(S s) { s.x1 + s.y2; }
  Geometry operator()(S s) const {
    s.x1 += dx;
    s.y1 += dy;
    s.x2 += dx;
    s.y2 += dy;
    return s;
  }
  Geometry operator()(Ellipse e) const {
    e.cx += dx;
    e.cy += dy;
    return e;
  }
  Geometry operator()(Text t) const {
    t.x = saturate(int64_t{t.x} + std::lround(double{dx}));
    t.y = saturate(int64_t{t.y} + std::lround(double{dy}));
    return t;
  }

  static int32_t saturate(int64_t v) {
    return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
  }
};

// The two ends of a line or arrow with handle `h` at `q`, the other end staying.
template <class S>
Geometry moved_end(S s, uint64_t h, ShapePoint q, bool shift) {
  if (h == 0) {
    const ShapePoint p = shifted({s.x2, s.y2}, q, shift, false);
    s.x1 = p.x;
    s.y1 = p.y;
  } else {
    const ShapePoint p = shifted({s.x1, s.y1}, q, shift, false);
    s.x2 = p.x;
    s.y2 = p.y;
  }
  return s;
}

// A rectangle with corner `h` at `q`: the opposite corner stays and becomes the first.
template <class S>
Geometry moved_corner(const Handles& handles, uint64_t h, ShapePoint q, bool shift) {
  const ShapePoint fixed = handles[(h & 3) ^ 2];
  const ShapePoint p = shifted(fixed, q, shift, true);
  return S{fixed.x, fixed.y, p.x, p.y};
}

}  // namespace

ShapePoint clamp_to_selection(int32_t x, int32_t y, const IntRect& selection) {
  const float px = float(x) + 0.5f;
  const float py = float(y) + 0.5f;
  return {std::clamp(px, float(selection.left),
                     std::max(float(selection.left), float(selection.right))),
          std::clamp(py, float(selection.top),
                     std::max(float(selection.top), float(selection.bottom)))};
}

ShapePoint snap_to_45(ShapePoint fixed, ShapePoint moved) {
  const double dx = double{moved.x} - fixed.x;
  const double dy = double{moved.y} - fixed.y;
  const double quarter = std::numbers::pi / 4;
  const double angle = std::round(std::atan2(dy, dx) / quarter) * quarter;
  const double distance = std::hypot(dx, dy);
  return {float(fixed.x + distance * std::cos(angle)), float(fixed.y + distance * std::sin(angle))};
}

ShapePoint square_corner(ShapePoint fixed, ShapePoint moved) {
  const float dx = moved.x - fixed.x;
  const float dy = moved.y - fixed.y;
  const float m = std::max(std::abs(dx), std::abs(dy));
  return {fixed.x + std::copysign(m, dx), fixed.y + std::copysign(m, dy)};
}

void grow_stroke(DrawStroke& stroke, ShapePoint p, bool shift) {
  Geometry& g = stroke.shape.geometry;
  if (auto* f = std::get_if<Freehand>(&g)) {
    const auto& points = f->points();
    if (points.empty() ||
        std::hypot(p.x - points.back().x, p.y - points.back().y) >= kFreehandStep) {
      f->append(p);
    }
  } else if (auto* r = std::get_if<Rectangle>(&g)) {
    const ShapePoint q = shifted(stroke.start, p, shift, true);
    r->x2 = q.x;
    r->y2 = q.y;
  } else if (auto* r = std::get_if<FilledRectangle>(&g)) {
    const ShapePoint q = shifted(stroke.start, p, shift, true);
    r->x2 = q.x;
    r->y2 = q.y;
  } else if (auto* l = std::get_if<Line>(&g)) {
    const ShapePoint q = shifted(stroke.start, p, shift, false);
    l->x2 = q.x;
    l->y2 = q.y;
  } else if (auto* a = std::get_if<Arrow>(&g)) {
    const ShapePoint q = shifted(stroke.start, p, shift, false);
    a->x2 = q.x;
    a->y2 = q.y;
  }
}

Shape dragged_shape(const ShapeDrag& drag, ShapePoint p, bool shift) {
  Shape shape = drag.shape_before;
  if (drag.kind == ShapeDrag::Kind::Body) {
    const ShapePoint d = minus(p, drag.start);
    shape.geometry = std::visit(Mover{d.x, d.y}, shape.geometry);
    return shape;
  }
  const Handles handles = shape.handles();
  if (drag.handle >= handles.size()) return shape;
  // The handle keeps the offset it had from the pointer at the press.
  const ShapePoint q = plus(p, minus(handles[drag.handle], drag.start));
  Geometry& g = shape.geometry;
  if (const auto* l = std::get_if<Line>(&g)) {
    g = moved_end(*l, drag.handle, q, shift);
  } else if (const auto* a = std::get_if<Arrow>(&g)) {
    g = moved_end(*a, drag.handle, q, shift);
  } else if (std::holds_alternative<Rectangle>(g)) {
    g = moved_corner<Rectangle>(handles, drag.handle, q, shift);
  } else if (std::holds_alternative<FilledRectangle>(g)) {
    g = moved_corner<FilledRectangle>(handles, drag.handle, q, shift);
  }
  return shape;
}

bool is_click_stroke(const Shape& shape) {
  const auto too_small = [](const auto& r) {
    return std::abs(r.x2 - r.x1) < kClickSize || std::abs(r.y2 - r.y1) < kClickSize;
  };
  const auto too_short = [](const auto& l) {
    return std::hypot(l.x2 - l.x1, l.y2 - l.y1) < kClickSize;
  };
  if (const auto* r = std::get_if<Rectangle>(&shape.geometry)) return too_small(*r);
  if (const auto* r = std::get_if<FilledRectangle>(&shape.geometry)) return too_small(*r);
  if (const auto* l = std::get_if<Line>(&shape.geometry)) return too_short(*l);
  if (const auto* a = std::get_if<Arrow>(&shape.geometry)) return too_short(*a);
  return false;
}

}  // namespace tessivo

// --- The editor's strokes, shape drags and deletions ---------------------------------------

namespace tessivo {
namespace {

// The tolerance of a press on a shape's outline, and the reach of a press on a handle.
constexpr float kHitTolerance = 5;
constexpr float kHandleReach = 8;
// How far the pointer travels before a grabbed shape moves.
constexpr float kDragThreshold = 3;

bool is_label(const Shape& shape) { return std::holds_alternative<Text>(shape.geometry); }

// The topmost shape that `accept` lets through and that the pixel's centre hits.
template <typename Accept>
std::optional<uint64_t> topmost_hit(const ShapeList& shapes, int32_t x, int32_t y, float scale,
                                    Accept accept) {
  const float px = float(x) + 0.5f, py = float(y) + 0.5f;
  for (uint64_t i = shapes.size(); i-- > 0;) {
    if (accept(shapes[i]) && shapes[i].hit(px, py, kHitTolerance * scale)) return i;
  }
  return std::nullopt;
}

}  // namespace

std::optional<ShapeHit> Editor::hit_shape(int32_t x, int32_t y) const {
  if (!session) return std::nullopt;
  const EditorSession& s = *session;
  if (!s.selection.has_region() || !s.selection.rect.contains(x, y)) return std::nullopt;
  const ShapePoint p{float(x) + 0.5f, float(y) + 0.5f};
  const float scale = s.scale_at(x, y);
  const ShapeList& shapes = s.history.shapes;
  if (s.selected_shape && *s.selected_shape < shapes.size()) {
    const Handles handles = shapes[*s.selected_shape].handles();
    std::optional<uint64_t> nearest;
    double nearest_distance = 0;
    for (uint64_t i = 0; i < handles.size(); ++i) {
      const double d = std::hypot(double{handles[i].x} - p.x, double{handles[i].y} - p.y);
      if (d <= kHandleReach * scale && (!nearest || d < nearest_distance)) {
        nearest = i;
        nearest_distance = d;
      }
    }
    if (nearest) return ShapeHit{*s.selected_shape, ShapeDrag::Kind::Handle, *nearest};
  }
  const int32_t tolerance = selection_tolerance(s.frozen.monitors, x, y);
  if (s.selection.hit(x, y, tolerance).kind == SelectionHit::Kind::Edges) return std::nullopt;
  std::optional<uint64_t> body;
  if (s.tool == Tool::None) {
    body = topmost_hit(shapes, x, y, scale, [](const Shape&) { return true; });
  } else if (s.tool == Tool::Text) {
    body = topmost_hit(shapes, x, y, scale, is_label);
  }
  if (!body) return std::nullopt;
  return ShapeHit{*body, ShapeDrag::Kind::Body, 0};
}

void Editor::grab_shape(const ShapeHit& hit, int32_t x, int32_t y) {
  EditorSession& s = *session;
  s.history.snapshot();
  s.selected_shape = hit.index;
  s.shape_drag = ShapeDrag{hit.kind,
                           hit.handle,
                           s.history.shapes[hit.index],
                           hit.index,
                           {float(x) + 0.5f, float(y) + 0.5f},
                           false};
  // The next paint splits the layer around the grabbed shape.
  s.shape_layer.reset();
  invalidate_chrome();
  host_->capture_mouse();
}

void Editor::start_stroke(int32_t x, int32_t y) {
  EditorSession& s = *session;
  const ShapePoint at = clamp_to_selection(x, y, s.selection.rect);
  s.stroke = Shape::start(s.tool, at.x, at.y, s.current_colour(), s.width * s.scale_at(x, y));
  if (!s.stroke) return;
  s.composite_dirty = true;
  host_->capture_mouse();
  invalidate_chrome();
}

void Editor::drag_shape(int32_t x, int32_t y) {
  EditorSession& s = *session;
  if (!s.selection.valid) return;
  ShapeDrag& drag = *s.shape_drag;
  const ShapePoint p = clamp_to_selection(x, y, s.selection.rect);
  if (!drag.moved) {
    const double travelled = std::hypot(double{p.x} - drag.start.x, double{p.y} - drag.start.y);
    if (travelled < kDragThreshold * s.scale_at(x, y)) return;
    drag.moved = true;
  }
  ShapeList& shapes = s.history.shapes;
  if (drag.shape_index >= shapes.size()) return;
  Shape moved = dragged_shape(drag, p, host_->key_down(kKeyShift));
  const IntRect before = shapes[drag.shape_index].bounds();
  const IntRect after = moved.bounds();
  // The handle rings of the selected shape reach beyond its bounds and the selection: both
  // frames are repainted, or the rings would leave their trace behind.
  const float z = s.scale_at(s.selection.rect.left, s.selection.rect.top);
  const IntRect old_frame = selected_shape_frame_rect(shapes[drag.shape_index], z);
  shapes[drag.shape_index] = std::move(moved);
  const IntRect changed = rect_union(before, after).intersection(s.selection.rect);
  if (!changed.is_empty()) host_->invalidate(changed);
  if (s.selected_shape == drag.shape_index) {
    for (const IntRect& frame :
         {old_frame, selected_shape_frame_rect(shapes[drag.shape_index], z)}) {
      const IntRect shown = frame.intersection(s.bounds);
      if (!shown.is_empty()) host_->invalidate(shown);
    }
  }
  s.composite_dirty = true;
}

void Editor::grow_stroke(int32_t x, int32_t y) {
  EditorSession& s = *session;
  if (!s.selection.valid) return;
  DrawStroke& stroke = *s.stroke;
  const IntRect before = stroke.shape.bounds();
  const Shape was = stroke.shape;
  tessivo::grow_stroke(stroke, clamp_to_selection(x, y, s.selection.rect),
                       host_->key_down(kKeyShift));
  if (stroke.shape == was) return;  // nothing to show anew
  const IntRect changed = rect_union(before, stroke.shape.bounds()).intersection(s.selection.rect);
  if (!changed.is_empty()) host_->invalidate(changed);
  s.composite_dirty = true;
}

void Editor::end_stroke() {
  EditorSession& s = *session;
  DrawStroke stroke = std::move(*s.stroke);
  s.stroke.reset();
  const IntRect before = stroke.shape.bounds();
  bool recognised = false;
  if (stroke.tool == Tool::MagicPencil && !host_->key_down(kKeyShift)) {
    if (const auto* f = std::get_if<Freehand>(&stroke.shape.geometry)) {
      if (const auto shape = recognize_stroke(f->points())) {
        stroke.shape.geometry = std::visit([](const auto& g) -> Geometry { return g; }, *shape);
        recognised = true;
      }
    }
  }
  if (recognised || !is_click_stroke(stroke.shape)) {
    const IntRect after = stroke.shape.bounds();
    host_->invalidate(after.is_empty() ? before : rect_union(before, after));
    s.history.snapshot();
    s.history.shapes.push_back(std::move(stroke.shape));
    s.selected_shape = s.history.shapes.size() - 1;
  } else {
    // A click: it picks the shape under the pointer, or none.
    if (!before.is_empty()) host_->invalidate(before);
    const IntPoint at = cursor_in_image();
    s.selected_shape = topmost_hit(s.history.shapes, at.x, at.y, s.scale_at(at.x, at.y),
                                   [](const Shape&) { return true; });
  }
  s.shape_layer.reset();
  invalidate_chrome();
}

void Editor::end_shape_drag(const ShapeDrag& drag) {
  EditorSession& s = *session;
  s.history.drop_unchanged_snapshot();
  s.shape_layer.reset();
  const ShapeList& shapes = s.history.shapes;
  if (!drag.moved && drag.kind == ShapeDrag::Kind::Body && drag.shape_index < shapes.size() &&
      is_label(shapes[drag.shape_index]) && s.tool == Tool::Text) {
    edit_text_shape(drag.shape_index);
    return;
  }
  invalidate_chrome();
}

void Editor::delete_selected_shape() {
  EditorSession& s = *session;
  const uint64_t index = *s.selected_shape;
  s.selected_shape.reset();
  if (index < s.history.shapes.size()) {
    s.history.snapshot();
    const IntRect bounds = s.history.shapes[index].bounds();
    s.history.shapes.erase(s.history.shapes.begin() + ptrdiff_t(index));
    if (!bounds.is_empty()) host_->invalidate(bounds);
  }
  s.shape_layer.reset();
  invalidate_chrome();
}

bool Editor::edit_label_at(int32_t x, int32_t y) {
  EditorSession& s = *session;
  if (!s.selection.has_region() || !s.selection.rect.contains(x, y)) return false;
  ShapeList& shapes = s.history.shapes;
  const auto label = topmost_hit(shapes, x, y, s.scale_at(x, y), is_label);
  if (!label) return false;
  // The first click of the pair left a dot with a freehand tool; the second takes it back.
  const bool freehand_tool =
      s.tool == Tool::Pencil || s.tool == Tool::Brush || s.tool == Tool::MagicPencil;
  if (freehand_tool && *label + 1 < shapes.size()) {
    const auto* dot = std::get_if<Freehand>(&shapes.back().geometry);
    if (dot && dot->points().size() == 1) {
      const IntRect bounds = shapes.back().bounds();
      if (!bounds.is_empty()) host_->invalidate(bounds);
      s.history.undo();
      s.selected_shape.reset();
      s.shape_layer.reset();
    }
  }
  edit_text_shape(*label);
  return true;
}

}  // namespace tessivo
