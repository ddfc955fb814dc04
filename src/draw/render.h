#pragma once
// The picture every way out of the editor starts from: the selected part of the frozen screen
// with the committed shapes drawn on it.

#include <optional>
#include <span>

#include "annotation/shape.h"
#include "base/rect.h"
#include "image/image.h"

namespace tessivo {

// The part of `frozen` under `selection` (cut to the image) with the shapes, bottom first,
// composited onto it; a shape reaching beyond the selection is cut at its edge. The pixels'
// fourth bytes stay those of the frozen image. Nothing when that part is empty, the image's
// pixel buffer does not match its size, or the shapes' pixmap cannot be had.
std::optional<Image> render_selection(const Image& frozen, IntRect selection,
                                      std::span<const Shape> shapes);

}  // namespace tessivo
