#include "annotation/shape.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tessivo {
namespace {

constexpr uint8_t kBrushAlpha = 110;
constexpr float kBrushWidthFactor = 3;

int32_t saturate(double value) {
  if (std::isnan(value)) return 0;
  if (value >= static_cast<double>(std::numeric_limits<int32_t>::max())) {
    return std::numeric_limits<int32_t>::max();
  }
  if (value <= static_cast<double>(std::numeric_limits<int32_t>::min())) {
    return std::numeric_limits<int32_t>::min();
  }
  return static_cast<int32_t>(value);
}

int32_t saturating_add(int32_t a, int64_t b) {
  return saturate(static_cast<double>(int64_t{a} + b));
}

// A box of floating-point coordinates. min and max skip a coordinate that is not a number
// while another one is; a box of such coordinates only stays not-a-number, and becomes 0.
struct Box {
  double left, top, right, bottom;

  static Box around(double x, double y) { return {x, y, x, y}; }
  void add(double x, double y) {
    left = std::fmin(left, x);
    top = std::fmin(top, y);
    right = std::fmax(right, x);
    bottom = std::fmax(bottom, y);
  }
  Box grown(double pad) const { return {left - pad, top - pad, right + pad, bottom + pad}; }
  IntRect pixels() const {
    return {saturate(std::floor(left)), saturate(std::floor(top)),
            saturating_add(saturate(std::ceil(right)), 1),
            saturating_add(saturate(std::ceil(bottom)), 1)};
  }
};

Box corner_box(float x1, float y1, float x2, float y2) {
  Box box = Box::around(x1, y1);
  box.add(x2, y2);
  return box;
}

double pad_for(const Shape& shape) {
  const double width = shape.width;
  double pad = 0.5 * width + 2;
  // The greatest length of an arrow's head.
  if (std::holds_alternative<Arrow>(shape.geometry)) pad += std::fmax(3.5 * width, 12.0);
  return pad;
}

IntRect text_bounds(const Text& text) {
  return {text.x, text.y, saturating_add(text.x, text.mask_width()),
          saturating_add(text.y, text.mask_height())};
}

struct BoundsOf {
  double pad;

  IntRect operator()(const Freehand& f) const {
    const auto& points = f.points();
    if (points.empty()) return {};
    Box box = Box::around(points[0].x, points[0].y);
    for (const ShapePoint& p : points) box.add(p.x, p.y);
    return box.grown(pad).pixels();
  }
  IntRect operator()(const Line& s) const { return corners(s); }
  IntRect operator()(const Arrow& s) const { return corners(s); }
  IntRect operator()(const Rectangle& s) const { return corners(s); }
  IntRect operator()(const FilledRectangle& s) const { return corners(s); }
  IntRect operator()(const Ellipse& e) const {
    const double r = std::fmax(e.a, e.b) + pad;
    return Box{e.cx - r, e.cy - r, e.cx + r, e.cy + r}.pixels();
  }
  IntRect operator()(const Text& t) const { return text_bounds(t); }

  template <class S>
  IntRect corners(const S& s) const {
    return corner_box(s.x1, s.y1, s.x2, s.y2).grown(pad).pixels();
  }
};

// Distance from p to the segment a-b; a segment of length 0 measures the distance to a.
double segment_distance(double px, double py, double ax, double ay, double bx, double by) {
  const double dx = bx - ax;
  const double dy = by - ay;
  const double length2 = dx * dx + dy * dy;
  if (length2 == 0) return std::hypot(px - ax, py - ay);
  double t = ((px - ax) * dx + (py - ay) * dy) / length2;
  t = t < 0 ? 0 : (t > 1 ? 1 : t);  // keeps a not-a-number, which then hits nothing
  return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

struct HitOf {
  double x, y;
  double tolerance;
  double reach;  // half the width plus the tolerance

  bool near(double distance) const { return distance <= reach; }
  bool near_segment(double ax, double ay, double bx, double by) const {
    return near(segment_distance(x, y, ax, ay, bx, by));
  }

  bool operator()(const Freehand& f) const {
    const auto& p = f.points();
    if (p.size() == 1) return near(std::hypot(x - p[0].x, y - p[0].y));
    for (std::size_t i = 1; i < p.size(); ++i) {
      if (near_segment(p[i - 1].x, p[i - 1].y, p[i].x, p[i].y)) return true;
    }
    return false;
  }
  bool operator()(const Line& s) const { return near_segment(s.x1, s.y1, s.x2, s.y2); }
  bool operator()(const Arrow& s) const { return near_segment(s.x1, s.y1, s.x2, s.y2); }
  bool operator()(const Rectangle& r) const {
    return near_segment(r.x1, r.y1, r.x2, r.y1) || near_segment(r.x2, r.y1, r.x2, r.y2) ||
           near_segment(r.x2, r.y2, r.x1, r.y2) || near_segment(r.x1, r.y2, r.x1, r.y1);
  }
  bool operator()(const FilledRectangle& r) const {
    const double left = std::min(r.x1, r.x2) - tolerance;
    const double right = std::max(r.x1, r.x2) + tolerance;
    const double top = std::min(r.y1, r.y2) - tolerance;
    const double bottom = std::max(r.y1, r.y2) + tolerance;
    return left <= x && x <= right && top <= y && y <= bottom;
  }
  bool operator()(const Ellipse& e) const {
    const double c = std::cos(double{e.angle});
    const double s = std::sin(double{e.angle});
    const double dx = x - e.cx;
    const double dy = y - e.cy;
    const double u = c * dx + s * dy;
    const double v = c * dy - s * dx;
    const double radial = std::sqrt((u / e.a) * (u / e.a) + (v / e.b) * (v / e.b));
    return near(std::min(e.a, e.b) * std::abs(radial - 1));
  }
  bool operator()(const Text& t) const {
    return text_bounds(t).contains(saturate(std::floor(x)), saturate(std::floor(y)));
  }
};

}  // namespace

Text::Text(std::string text, std::vector<uint8_t> mask, uint32_t mask_width, uint32_t mask_height,
           int32_t x, int32_t y, float font_size)
    : x(x), y(y), font_size(font_size), text_(std::move(text)) {
  if (mask.size() == uint64_t{mask_width} * mask_height) {
    mask_ = Shared<std::vector<uint8_t>>(std::move(mask));
    mask_width_ = mask_width;
    mask_height_ = mask_height;
  }
}

bool operator==(const Text& a, const Text& b) {
  return a.font_size == b.font_size && a.x == b.x && a.y == b.y && a.mask_width_ == b.mask_width_ &&
         a.mask_height_ == b.mask_height_ && a.text() == b.text() && a.mask() == b.mask();
}

Handles::Handles(std::initializer_list<ShapePoint> points)
    : count_(std::min(points.size(), points_.size())) {
  std::copy_n(points.begin(), count_, points_.begin());
}

std::optional<DrawStroke> Shape::start(Tool tool, float x, float y, ShapeColour colour,
                                       float width) {
  Shape shape{{}, colour, width};
  switch (tool) {
    case Tool::Pencil:
    case Tool::MagicPencil:
      shape.geometry = Freehand({{x, y}});
      break;
    case Tool::Brush:
      shape.geometry = Freehand({{x, y}});
      shape.colour.a = kBrushAlpha;
      shape.width = width * kBrushWidthFactor;
      break;
    case Tool::Line:
      shape.geometry = Line{x, y, x, y};
      break;
    case Tool::Arrow:
      shape.geometry = Arrow{x, y, x, y};
      break;
    case Tool::Rectangle:
      shape.geometry = Rectangle{x, y, x, y};
      break;
    case Tool::FilledRectangle:
      shape.geometry = FilledRectangle{x, y, x, y};
      break;
    default:  // Text makes its shapes in the text box; no tool draws nothing
      return std::nullopt;
  }
  return DrawStroke{std::move(shape), {x, y}, tool};
}

IntRect Shape::bounds() const { return std::visit(BoundsOf{pad_for(*this)}, geometry); }

Handles Shape::handles() const {
  if (const auto* l = std::get_if<Line>(&geometry)) return {{l->x1, l->y1}, {l->x2, l->y2}};
  if (const auto* l = std::get_if<Arrow>(&geometry)) return {{l->x1, l->y1}, {l->x2, l->y2}};
  const auto corners = [](const auto& r) -> Handles {
    return {{r.x1, r.y1}, {r.x2, r.y1}, {r.x2, r.y2}, {r.x1, r.y2}};
  };
  if (const auto* r = std::get_if<Rectangle>(&geometry)) return corners(*r);
  if (const auto* r = std::get_if<FilledRectangle>(&geometry)) return corners(*r);
  return {};
}

bool Shape::hit(float x, float y, float tolerance) const {
  const double reach = 0.5 * double{width} + tolerance;
  return std::visit(HitOf{x, y, tolerance, reach}, geometry);
}

}  // namespace tessivo
