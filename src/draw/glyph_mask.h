#pragma once
// Coverage masks (one byte a pixel, 0 to 255, rows top-down): the blur that makes a text's soft
// shadow and the blend that puts a mask onto a pixmap in a colour.

#include <cstdint>
#include <span>
#include <vector>

#include "draw/pixmap.h"

namespace tessivo {

// Blends the mask, rows of `mask_width` bytes, in `colour` with its top-left pixel at (x, y).
// Mask pixels that land beyond the pixmap are dropped; coverage 255 in an opaque colour writes
// the colour exactly. A trailing part row of the mask counts as a row of its own.
void blend_glyph_mask(PixmapView target, int32_t x, int32_t y, uint32_t mask_width,
                      std::span<const uint8_t> mask, Rgba colour);
// The same with a 64-bit position, for callers that add offsets to 32-bit coordinates.
void blend_glyph_mask_at(PixmapView target, int64_t x, int64_t y, uint32_t mask_width,
                         std::span<const uint8_t> mask, Rgba colour);

// One pass of a box blur along the rows (horizontal) or the columns: each output byte is the sum
// of the 2 radius + 1 samples centred on it, divided by that count with the fraction dropped;
// samples beyond the mask count as 0. The result has the size of `mask`; bytes beyond the
// width x height given stay 0, and a mask shorter than that is read as far as it goes.
std::vector<uint8_t> box_blur_pass(std::span<const uint8_t> mask, uint32_t width, uint32_t height,
                                   uint32_t radius, bool horizontal);

}  // namespace tessivo
