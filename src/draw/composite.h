#pragma once
// The two compositing steps of the shape layers: a premultiplied pixmap over a 32-bit bitmap
// (the overlay's back buffer, a rendered picture) and a pixmap over a pixmap of the same size.

#include <cstdint>
#include <span>

#include "base/rect.h"
#include "draw/pixmap.h"

namespace tessivo {

// Composites `pixmap` onto the bitmap (4 bytes a pixel blue, green, red, fourth byte; rows of
// `row_pixels` pixels, as many whole rows as `bitmap` holds) with its top-left pixel at (x, y),
// touching only pixels inside `clip` (right and bottom exclusive) and inside the bitmap. Opaque
// source pixels are copied, transparent ones skipped; the others blend each colour byte as
// (old x (255 - A) + 127) / 255 + source. The bitmap's fourth byte is never written.
void blit_premultiplied(std::span<uint8_t> bitmap, uint32_t row_pixels, ConstPixmapView pixmap,
                        int32_t x, int32_t y, IntRect clip);

// `source` over `target`, both with their top-left pixel at (0, 0), source-over at opacity 1;
// pixmaps of different sizes meet on their common part.
void composite_layer(PixmapView target, ConstPixmapView source);
// The same limited to `area` (cut to the pixmaps).
void composite_layer(PixmapView target, ConstPixmapView source, IntRect area);

// The pixels of `area` (cut to both) copied from `source` into `target` unchanged.
void copy_area(PixmapView target, ConstPixmapView source, IntRect area);

}  // namespace tessivo
