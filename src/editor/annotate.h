#pragma once
// The geometry of drawing with the mouse: where a pointer position lands in the selection, how
// a stroke grows, how a dragged shape or handle follows the pointer (with Shift squaring
// rectangles and snapping lines to 45 degrees), and when a finished stroke was only a click.

#include <cstdint>

#include "annotation/shape.h"
#include "base/rect.h"
#include "editor/session.h"

namespace tessivo {

// The pixel's centre (x + 0.5, y + 0.5), each coordinate clamped into [left, right] and
// [top, bottom] of the selection (right and bottom included).
ShapePoint clamp_to_selection(int32_t x, int32_t y, const IntRect& selection);

// `moved` put at its distance from `fixed` along the nearest multiple of 45 degrees.
ShapePoint snap_to_45(ShapePoint fixed, ShapePoint moved);
// `moved` made the far corner of the square on `fixed`: both sides as long as the longer one,
// each keeping its direction.
ShapePoint square_corner(ShapePoint fixed, ShapePoint moved);

// The stroke with the pointer at `p`: a freehand stroke takes the point when it lies 1 px or
// more from its last one, a rectangle moves its second corner and a line or arrow its end
// (squared or snapped around the stroke's start with Shift); other shapes stay.
void grow_stroke(DrawStroke& stroke, ShapePoint p, bool shift);

// The dragged shape with the pointer at `p`: the whole shape moved by p - start (a label by
// the rounded distance), or the grabbed handle keeping its offset from the pointer while the
// opposite end or corner stays.
Shape dragged_shape(const ShapeDrag& drag, ShapePoint p, bool shift);

// A rectangle less than 2 px wide or tall, or a line or an arrow shorter than 2 px: a click
// rather than a shape.
bool is_click_stroke(const Shape& shape);

}  // namespace tessivo
