#pragma once
// Annotations drawn on pixmaps: every kind of Shape, and the marker of the selected one.
//
// Every pixel a shape touches lies inside Shape::bounds (under the transform), which is what
// the editor repaints when a shape changes. Shapes the rasteriser refuses (degenerate or not
// finite) draw nothing. The calls that take a Painter draw into its target and reuse its
// scratch memory; keep one per thread.

#include <cstdint>
#include <span>

#include "annotation/shape.h"
#include "draw/painter.h"
#include "draw/pixmap.h"
#include "draw/transform.h"

namespace tessivo {

// One shape under the transform. A Text shape takes only the transform's translation, rounded
// to whole pixels.
void draw_shape(Painter& painter, const Shape& shape, const Transform& transform);
void draw_shape(PixmapView pixmap, const Shape& shape, const Transform& transform);

// With the pixmap's top-left pixel at (x, y) of the frozen screen: the translation (-x, -y).
void draw_shape_offset(Painter& painter, const Shape& shape, int32_t x, int32_t y);
// Each shape in order, later ones on top.
void draw_shapes_offset(Painter& painter, std::span<const Shape> shapes, int32_t x, int32_t y);

// The marker of the selected shape on the back buffer (frozen-screen pixels) at the monitor's
// scale: round handles where the shape has them, else a dashed frame just inside its bounds.
// (x, y) is where the buffer's top-left pixel lies on the frozen screen, for a buffer that
// views part of it; whole-pixel offsets leave the marker's pixels as they are.
void draw_shape_selection(PixmapView back, const Shape& shape, double scale, int32_t x = 0,
                          int32_t y = 0);

// A text's shadow: white when the text is dark, else black.
Rgba text_shadow_colour(Rgba text);
// The shadow's blur radius and downward offset, in pixels, for a font size in pixels.
int32_t text_shadow_radius(float font_size);
int32_t text_shadow_offset(float font_size);

}  // namespace tessivo
