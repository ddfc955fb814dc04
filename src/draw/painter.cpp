#include "draw/painter.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "draw/blend.h"

namespace tessivo {

namespace {

constexpr double kFarthest = 1e15;

// Covered pixels in a solid colour.
class SolidSink {
 public:
  SolidSink(PixmapView target, Rgba colour)
      : target_(target), colour_(blend::premultiplied_word(colour)) {}

  void begin_row(int y) { row_ = target_.row(y); }

  void pixel(int x, uint32_t coverage) {
    uint8_t* p = row_ + x * 4;
    if (coverage == 255) {
      put(p, colour_);
    } else {
      put(p, blend::scale_word(colour_, coverage));
    }
  }

  void span(int x, int length, uint32_t coverage) {
    const uint32_t src = coverage == 255 ? colour_ : blend::scale_word(colour_, coverage);
    blend::over_span(row_ + x * 4, length, src);
  }

 private:
  static void put(uint8_t* p, uint32_t src) {
    blend::store(p, src >> 24 == 255 ? src : blend::over_premultiplied(blend::load(p), src));
  }

  PixmapView target_;
  uint32_t colour_;
  uint8_t* row_ = nullptr;
};

// Covered pixels taken from a source pixmap through the inverse of the drawing transform.
class PixmapSink {
 public:
  PixmapSink(PixmapView target, ConstPixmapView source, const Transform& inverse)
      : target_(target), source_(source), inverse_(inverse) {}

  void begin_row(int y) {
    y_ = y;
    row_ = target_.row(y);
  }
  void pixel(int x, uint32_t coverage) {
    uint8_t* p = row_ + x * 4;
    const uint32_t s = blend::scale_word(sample(x), coverage);
    blend::store(p, blend::over(blend::load(p), s));
  }
  void span(int x, int length, uint32_t coverage) {
    for (int i = 0; i < length; ++i) pixel(x + i, coverage);
  }

 private:
  // Bilinear, at the pixel's centre, the borders clamped (the coverage makes the edge).
  uint32_t sample(int x) const {
    const PointF u = inverse_.apply({x + 0.5, y_ + 0.5});
    const double fx = std::clamp(u.x - 0.5, 0.0, double(source_.width - 1));
    const double fy = std::clamp(u.y - 0.5, 0.0, double(source_.height - 1));
    const int x0 = int(fx);
    const int y0 = int(fy);
    const int x1 = std::min(x0 + 1, source_.width - 1);
    const int y1 = std::min(y0 + 1, source_.height - 1);
    const auto wx = uint32_t(std::lround((fx - x0) * 256));
    const auto wy = uint32_t(std::lround((fy - y0) * 256));
    const uint8_t* p00 = source_.pixel(x0, y0);
    const uint8_t* p10 = source_.pixel(x1, y0);
    const uint8_t* p01 = source_.pixel(x0, y1);
    const uint8_t* p11 = source_.pixel(x1, y1);
    uint32_t out = 0;
    for (int c = 0; c < 4; ++c) {
      const uint32_t top = p00[c] * (256 - wx) + p10[c] * wx;
      const uint32_t bottom = p01[c] * (256 - wx) + p11[c] * wx;
      out |= ((top * (256 - wy) + bottom * wy + 32768) >> 16) << (8 * c);
    }
    return out;
  }

  PixmapView target_;
  ConstPixmapView source_;
  Transform inverse_;
  int y_ = 0;
  uint8_t* row_ = nullptr;
};

bool has_pixels(PixmapView v) { return v.data() != nullptr && v.width() > 0 && v.height() > 0; }

// A shape too large for the memory at hand is refused like any other: false, nothing drawn
// (the sweep, which writes the pixels, allocates nothing).
template <typename Body>
bool refusing_on_exhaustion(Body&& body) {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return false;
  }
}

}  // namespace

bool Painter::accept_bounds(BoundsF b, const Transform& t, double grow, bool& visible) const {
  const PointF corners[4] = {{b.left - grow, b.top - grow},
                             {b.right + grow, b.top - grow},
                             {b.right + grow, b.bottom + grow},
                             {b.left - grow, b.bottom + grow}};
  double left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY;
  for (const PointF c : corners) {
    const PointF p = t.apply(c);
    if (!(std::abs(p.x) <= kFarthest && std::abs(p.y) <= kFarthest)) return false;
    left = std::min(left, p.x);
    top = std::min(top, p.y);
    right = std::max(right, p.x);
    bottom = std::max(bottom, p.y);
  }
  visible = right > 0 && bottom > 0 && left < target_.width() && top < target_.height();
  return true;
}

void Painter::rasterise(const Polylines& contours, const Transform& transform) {
  raster_.reset(target_.width(), target_.height());
  for (const auto& run : contours.runs) {
    const auto pts = contours.run_points(run);
    raster_.move_to(transform.apply(pts[0]));
    for (size_t i = 1; i < pts.size(); ++i) raster_.line_to(transform.apply(pts[i]));
    raster_.close();
  }
}

void Painter::paint_solid(Rgba colour) {
  SolidSink sink(target_, colour);
  raster_.sweep(sink);
}

bool Painter::fill_path(const Path& path, Rgba colour, const Transform& transform) {
  return refusing_on_exhaustion([&] { return fill(path, colour, transform); });
}

bool Painter::fill(const Path& path, Rgba colour, const Transform& transform) {
  if (!has_pixels(target_) || !transform.is_invertible()) return false;
  const BoundsF b = path.bounds();
  if (!(b.right > b.left && b.bottom > b.top)) return false;
  bool visible = false;
  if (!accept_bounds(b, transform, 0, visible)) return false;
  if (!visible || colour.a == 0) return true;
  lines_.clear();
  flatten_path(path, transform, lines_);
  rasterise(lines_, transform);
  paint_solid(colour);
  return true;
}

bool Painter::fill_rect(double x, double y, double width, double height, Rgba colour,
                        const Transform& transform) {
  const auto path = rect_path(x, y, width, height);
  return path && fill_path(*path, colour, transform);
}

bool Painter::stroke_path(const Path& path, const Stroke& stroke, Rgba colour,
                          const Transform& transform) {
  return refusing_on_exhaustion([&] { return this->stroke(path, stroke, colour, transform); });
}

bool Painter::stroke(const Path& path, const Stroke& stroke, Rgba colour,
                     const Transform& transform) {
  if (!has_pixels(target_) || !transform.is_invertible() || !valid_stroke(stroke)) return false;
  const BoundsF b = path.bounds();
  if (b.right == b.left && b.bottom == b.top) return false;
  const double half = stroke.width / 2;
  const double reach =
      stroke.join == LineJoin::Miter ? half * std::max(stroke.miter_limit, 1.0) : half;
  bool visible = false;
  if (!accept_bounds(b, transform, reach, visible)) return false;
  if (!visible || colour.a == 0) return true;
  lines_.clear();
  flatten_path(path, transform, lines_);
  const Polylines* runs = &lines_;
  if (!stroke.dashes.empty()) {
    dashes_.clear();
    if (!dash_polylines(lines_, stroke.dashes, stroke.dash_offset, dashes_)) return false;
    runs = &dashes_;
  }
  stroker_.setup(stroke, kFlatness / transform.max_scale());
  outline_.clear();
  for (const auto& run : runs->runs) stroker_.stroke(runs->run_points(run), run.closed, outline_);
  rasterise(outline_, transform);
  paint_solid(colour);
  return true;
}

bool Painter::draw_pixmap(ConstPixmapView source, const Transform& transform) {
  return refusing_on_exhaustion([&] { return draw(source, transform); });
}

bool Painter::draw(ConstPixmapView source, const Transform& transform) {
  if (!has_pixels(target_) || source.data == nullptr || source.width <= 0 || source.height <= 0 ||
      !transform.is_invertible()) {
    return false;
  }
  if (transform.is_translation() && transform.tx == std::floor(transform.tx) &&
      transform.ty == std::floor(transform.ty) && std::abs(transform.tx) < 1e9 &&
      std::abs(transform.ty) < 1e9) {
    tessivo::draw_pixmap(target_, source, int(transform.tx), int(transform.ty));
    return true;
  }
  const BoundsF b{0, 0, double(source.width), double(source.height)};
  bool visible = false;
  if (!accept_bounds(b, transform, 0, visible)) return false;
  if (!visible) return true;
  lines_.clear();
  lines_.points = {{0, 0}, {b.right, 0}, {b.right, b.bottom}, {0, b.bottom}};
  lines_.runs.push_back({0, 4, true});
  rasterise(lines_, transform);
  PixmapSink sink(target_, source, *transform.inverse());
  raster_.sweep(sink);
  return true;
}

}  // namespace tessivo
