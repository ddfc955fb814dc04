#include "draw/shapes.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "draw/glyph_mask.h"
#include "draw/path.h"
#include "draw/stroke.h"
#include "draw/ui_colours.h"
#include "geometry/scale.h"

namespace tessivo {

namespace {

constexpr Rgba kWhite{255, 255, 255, 255};

Stroke rounded(double width) { return Stroke::solid(width, LineCap::Round, LineJoin::Round); }

struct Normalised {
  double left, top, width, height;
};

template <class R>
Normalised normalised(const R& r) {
  const double left = std::min(r.x1, r.x2);
  const double top = std::min(r.y1, r.y2);
  return {left, top, std::max(r.x1, r.x2) - left, std::max(r.y1, r.y2) - top};
}

// Every point equal to the first: a press that never moved.
bool is_dot(const std::vector<ShapePoint>& points) {
  return std::all_of(points.begin(), points.end(),
                     [&](const ShapePoint& p) { return p == points.front(); });
}

// Quadratic curves through the midpoints, each point the control of its curve.
std::optional<Path> freehand_path(const std::vector<ShapePoint>& p) {
  PathBuilder b;
  b.move_to(p[0].x, p[0].y);
  for (size_t i = 1; i + 1 < p.size(); ++i) {
    b.quad_to(p[i].x, p[i].y, (double{p[i].x} + p[i + 1].x) / 2, (double{p[i].y} + p[i + 1].y) / 2);
  }
  b.line_to(p.back().x, p.back().y);
  return b.finish();
}

std::optional<Path> segment_path(double x1, double y1, double x2, double y2) {
  PathBuilder b;
  b.move_to(x1, y1);
  b.line_to(x2, y2);
  return b.finish();
}

struct Drawer {
  Painter& painter;
  const Transform& transform;
  Rgba colour;
  double width;

  void operator()(const Freehand& f) const {
    const auto& points = f.points();
    if (points.empty()) return;
    if (is_dot(points)) {
      if (const auto dot = circle_path(points[0].x, points[0].y, 0.5 * width)) {
        painter.fill_path(*dot, colour, transform);
      }
      return;
    }
    if (const auto path = freehand_path(points)) {
      painter.stroke_path(*path, rounded(width), colour, transform);
    }
  }

  void operator()(const Line& l) const {
    if (const auto path = segment_path(l.x1, l.y1, l.x2, l.y2)) {
      painter.stroke_path(*path, rounded(width), colour, transform);
    }
  }

  void operator()(const Arrow& a) const {
    const double dx = double{a.x2} - a.x1;
    const double dy = double{a.y2} - a.y1;
    const double length = std::hypot(dx, dy);
    if (!(length >= 0.5)) return;
    const double ux = dx / length;
    const double uy = dy / length;
    const double head = std::min(length, std::max(3.5 * width, 12.0));
    if (const auto shaft =
            segment_path(a.x1, a.y1, a.x2 - 0.6 * head * ux, a.y2 - 0.6 * head * uy)) {
      painter.stroke_path(*shaft, Stroke::solid(width, LineCap::Round, LineJoin::Miter), colour,
                          transform);
    }
    const double bx = a.x2 - head * ux;
    const double by = a.y2 - head * uy;
    const double half = 0.55 * head;
    PathBuilder b;
    b.move_to(a.x2, a.y2);
    b.line_to(bx - half * uy, by + half * ux);
    b.line_to(bx + half * uy, by - half * ux);
    b.close();
    if (const auto triangle = b.finish()) {
      painter.fill_path(*triangle, colour, transform);
      // The outline rounds the corners.
      painter.stroke_path(*triangle,
                          Stroke::solid(std::max(0.4 * width, 1.0), LineCap::Butt, LineJoin::Round),
                          colour, transform);
    }
  }

  void operator()(const Rectangle& r) const {
    const Normalised n = normalised(r);
    if (const auto path = rect_path(n.left, n.top, n.width, n.height)) {
      painter.stroke_path(*path, rounded(width), colour, transform);
    }
  }

  void operator()(const FilledRectangle& r) const {
    const Normalised n = normalised(r);
    painter.fill_rect(n.left, n.top, n.width, n.height, colour, transform);
  }

  void operator()(const Ellipse& e) const {
    const auto oval = oval_path(-double{e.a}, -double{e.b}, 2 * double{e.a}, 2 * double{e.b});
    if (!oval) return;
    const Transform placed =
        Transform::rotate(e.angle).then(Transform::translate(e.cx, e.cy)).then(transform);
    painter.stroke_path(*oval, rounded(width), colour, placed);
  }

  void operator()(const Text& t) const { draw_text(t); }

  void draw_text(const Text& t) const;
};

// Half away from zero; nothing for a translation that is not finite.
std::optional<int64_t> whole_pixels(double v) {
  if (!std::isfinite(v) || std::abs(v) > 1e15) return std::nullopt;
  return int64_t(std::round(v));
}

void Drawer::draw_text(const Text& t) const {
  const auto tx = whole_pixels(transform.tx);
  const auto ty = whole_pixels(transform.ty);
  const uint32_t w = t.mask_width();
  const uint32_t h = t.mask_height();
  if (!tx || !ty || w == 0 || h == 0 || painter.target().data() == nullptr) return;
  const int64_t x = *tx + t.x;
  const int64_t y = *ty + t.y;
  const uint32_t r = uint32_t(text_shadow_radius(t.font_size));
  const uint32_t dy = uint32_t(text_shadow_offset(t.font_size));
  std::vector<uint8_t> shadow = box_blur_pass(t.mask(), w, h, r, true);
  shadow = box_blur_pass(shadow, w, h, r, false);
  shadow = box_blur_pass(shadow, w, h, r, true);
  shadow = box_blur_pass(shadow, w, h, r, false);
  // The mask's margin holds the shadow; its rows shifted past the mask's bottom are left out,
  // so that a label never paints beyond its bounds.
  if (dy < h) {
    const std::span<const uint8_t> kept(shadow.data(), size_t(h - dy) * w);
    blend_glyph_mask_at(painter.target(), x, y + dy, w, kept, text_shadow_colour(colour));
  }
  blend_glyph_mask_at(painter.target(), x, y, w, t.mask(), colour);
}

}  // namespace

Rgba text_shadow_colour(Rgba text) {
  const double luminance = 0.2126 * text.r / 255 + 0.7152 * text.g / 255 + 0.0722 * text.b / 255;
  return luminance < 0.2 ? Rgba{255, 255, 255, 110} : Rgba{0, 0, 0, 130};
}

int32_t text_shadow_radius(float font_size) { return std::max(round_saturated(font_size / 12), 1); }

int32_t text_shadow_offset(float font_size) { return std::max(round_saturated(font_size / 18), 1); }

void draw_shape(Painter& painter, const Shape& shape, const Transform& transform) {
  std::visit(Drawer{painter, transform, shape.colour, shape.width}, shape.geometry);
}

void draw_shape(PixmapView pixmap, const Shape& shape, const Transform& transform) {
  Painter painter(pixmap);
  draw_shape(painter, shape, transform);
}

void draw_shape_offset(Painter& painter, const Shape& shape, int32_t x, int32_t y) {
  draw_shape(painter, shape, Transform::translate(-double(x), -double(y)));
}

void draw_shapes_offset(Painter& painter, std::span<const Shape> shapes, int32_t x, int32_t y) {
  for (const Shape& shape : shapes) draw_shape_offset(painter, shape, x, y);
}

void draw_shape_selection(PixmapView back, const Shape& shape, double scale, int32_t x, int32_t y) {
  Painter painter(back);
  const Transform offset = Transform::translate(-double(x), -double(y));
  const Handles handles = shape.handles();
  if (!handles.empty()) {
    const Stroke ring = Stroke::solid(std::max(1.5 * scale, 1.0), LineCap::Butt, LineJoin::Miter);
    for (const ShapePoint& h : handles) {
      if (const auto circle = circle_path(h.x, h.y, 4.5 * scale)) {
        painter.fill_path(*circle, kWhite, offset);
        painter.stroke_path(*circle, ring, kAccent, offset);
      }
    }
    return;
  }
  const int32_t c = std::max(round_saturated(float(scale)), 1);
  const double inset = c / 2.0;
  const IntRect b = shape.bounds();
  const auto frame =
      rect_path(b.left + inset, b.top + inset, double(b.width()) - c, double(b.height()) - c);
  if (!frame) return;
  Stroke dashed = Stroke::solid(c, LineCap::Butt, LineJoin::Miter);
  dashed.dashes = {4.0 * c, 3.0 * c};
  painter.stroke_path(*frame, dashed, kAccent, offset);
}

}  // namespace tessivo
