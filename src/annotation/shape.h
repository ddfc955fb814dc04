#pragma once
// The annotations of the editor: one record per shape with its geometry, colour and width, and
// the geometric questions the editor asks of it (repaint rectangle, handles, hit test).
//
// Coordinates are frozen-screen pixels, y growing downward; widths are pixels too, already
// scaled for the monitor. Point lists, texts and masks are shared between copies of a shape
// (see Shared), so copying a shape never copies them.

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "annotation/shared.h"
#include "annotation/tool.h"
#include "base/rect.h"
#include "draw/pixmap.h"

namespace tessivo {

struct ShapePoint {
  float x = 0;
  float y = 0;

  friend constexpr bool operator==(const ShapePoint&, const ShapePoint&) = default;
};

// Red, green, blue, alpha, not premultiplied, the colour as seen on screen; as a little-endian
// word red is the low byte. The rasteriser's own colour, so shapes are drawn without conversion.
using ShapeColour = Rgba;

// A stroke in the order the pointer drew it. The editor never makes one without points; an
// empty one has empty bounds and is never hit.
class Freehand {
 public:
  Freehand() = default;
  explicit Freehand(std::vector<ShapePoint> points) : points_(std::move(points)) {}

  const std::vector<ShapePoint>& points() const { return points_.get(); }
  // Both copy the points first when another copy of the shape (a snapshot) holds them.
  void append(ShapePoint point) {
    points_.edit([&](std::vector<ShapePoint>& points) { points.push_back(point); });
  }
  template <class F>
  void edit_points(F&& change) {
    points_.edit(std::forward<F>(change));
  }

  friend bool operator==(const Freehand& a, const Freehand& b) { return a.points() == b.points(); }

 private:
  Shared<std::vector<ShapePoint>> points_;
};

struct Line {
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // start, end
  friend constexpr bool operator==(const Line&, const Line&) = default;
};

struct Arrow {
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // tail, tip
  friend constexpr bool operator==(const Arrow&, const Arrow&) = default;
};

// Two opposite corners in the order they were dragged, not normalised.
struct Rectangle {
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  friend constexpr bool operator==(const Rectangle&, const Rectangle&) = default;
};

struct FilledRectangle {
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  friend constexpr bool operator==(const FilledRectangle&, const FilledRectangle&) = default;
};

// Only the Magic pencil makes these. The a-axis points along (cos angle, sin angle).
struct Ellipse {
  float cx = 0, cy = 0;
  float a = 0;      // semi-axis along the angle
  float b = 0;      // semi-axis across it
  float angle = 0;  // radians
  friend constexpr bool operator==(const Ellipse&, const Ellipse&) = default;
};

// A label of the text tool: its text and its rendered coverage mask (one byte a pixel, rows
// top-down), which already holds the margin its shadow needs. The text and the mask never
// change: an edited label is a new shape.
class Text {
 public:
  Text() = default;
  // A mask whose size is not mask_width x mask_height is dropped: the label then has an empty
  // mask (0 x 0), draws nothing and is never hit.
  Text(std::string text, std::vector<uint8_t> mask, uint32_t mask_width, uint32_t mask_height,
       int32_t x, int32_t y, float font_size);

  const std::string& text() const { return text_.get(); }
  const std::vector<uint8_t>& mask() const { return mask_.get(); }
  uint32_t mask_width() const { return mask_width_; }
  uint32_t mask_height() const { return mask_height_; }

  int32_t x = 0;  // the mask's top-left corner
  int32_t y = 0;
  float font_size = 0;  // pixels, unrounded

  friend bool operator==(const Text& a, const Text& b);

 private:
  Shared<std::string> text_;
  Shared<std::vector<uint8_t>> mask_;
  uint32_t mask_width_ = 0;
  uint32_t mask_height_ = 0;
};

using Geometry = std::variant<Freehand, Line, Arrow, Rectangle, FilledRectangle, Ellipse, Text>;

struct DrawStroke;

// At most four points, without allocating.
class Handles {
 public:
  Handles() = default;
  Handles(std::initializer_list<ShapePoint> points);

  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  const ShapePoint& operator[](std::size_t i) const { return points_[i]; }
  const ShapePoint* begin() const { return points_.data(); }
  const ShapePoint* end() const { return points_.data() + count_; }

 private:
  std::array<ShapePoint, 4> points_{};
  std::size_t count_ = 0;
};

struct Shape {
  Geometry geometry;
  ShapeColour colour;
  float width = 0;  // stroke width in pixels

  // The stroke that a press with `tool` at (x, y) begins, or none for Text and no tool. The
  // Brush keeps the colour's red, green and blue but draws at alpha 110 and three times the
  // width.
  static std::optional<DrawStroke> start(Tool tool, float x, float y, ShapeColour colour,
                                         float width);

  // The rectangle to repaint for the shape, right and bottom exclusive; wide enough for round
  // caps and an arrow's head. Values beyond 32 bits saturate; a coordinate that is not a
  // number counts as 0.
  IntRect bounds() const;
  // What the user can drag: the two ends of a line or an arrow, the four corners of a
  // rectangle in the order (x1, y1), (x2, y1), (x2, y2), (x1, y2); none for the others.
  Handles handles() const;
  // Whether the point picks the shape: within half the width plus `tolerance` of its outline,
  // anywhere in a filled rectangle grown by `tolerance`, anywhere in a label's mask.
  bool hit(float x, float y, float tolerance) const;

  // Numbers compare as numbers: -0 equals 0 and not-a-number equals nothing.
  friend bool operator==(const Shape&, const Shape&) = default;
};

// The shape being drawn while the button is down.
struct DrawStroke {
  Shape shape;
  ShapePoint start;  // the press point, clamped into the selection
  Tool tool = Tool::None;
};

}  // namespace tessivo
