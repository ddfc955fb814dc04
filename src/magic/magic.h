#pragma once
// The Magic pencil: decides whether a freehand stroke was meant as a closed ellipse or
// rectangle, and gives the clean shape.

#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "annotation/shape.h"

namespace tessivo {

using RecognizedShape = std::variant<Ellipse, Rectangle>;

// The points in drawing order. Nothing for strokes too short or too small to judge, open
// outlines and outlines that neither candidate fits within a fifth of its size. Points that
// are not finite give nothing.
std::optional<RecognizedShape> recognize_stroke(std::span<const ShapePoint> points);

// The distances between consecutive points: one fewer than the points.
std::vector<float> segment_lengths(std::span<const ShapePoint> points);

enum class Axis { X, Y };
// The x (or y) values of the points, in order.
std::vector<float> segment_points(std::span<const ShapePoint> points, Axis axis);

}  // namespace tessivo
