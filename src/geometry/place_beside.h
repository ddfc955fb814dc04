#pragma once
// Where a box goes beside a rectangle: the browser windows and the answer card beside the
// selection.

#include <cstdint>

#include "base/rect.h"

namespace tessivo {

// A box of `width` x `height` beside `anchor` inside `bounds`, a gap of round(8 x scale)
// away (all in screen pixels): the first of the places right, left, below and above that
// lies inside the bounds shrunk by the gap; on the sides its top, above and below its left,
// is the anchor's moved into that area. When none fits, the right-hand place is moved into
// the area, its left and top edges winning over the right and bottom. Every coordinate of
// the result lies in -2^30 .. 2^30 - 1.
IntRect place_beside(const IntRect& anchor, int32_t width, int32_t height, float scale,
                     const IntRect& bounds);

}  // namespace tessivo
