#pragma once
// From spans found in a MaskText to the rectangles that cover them: one box per run of
// touched words on a line, grown by a margin, then united until none overlap.

#include <cstdint>
#include <span>
#include <vector>

#include "base/rect.h"
#include "mask/mask_text.h"
#include "mask/private_span.h"

namespace tessivo {

struct WordBox {
  IntRect rect;
  PrivateKind kind = PrivateKind::Secret;
  uint64_t line = 0;
};

// Right and bottom exclusive; in pixels of the recognised picture.
struct MaskRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  PrivateKind kind = PrivateKind::Secret;

  friend bool operator==(const MaskRect&, const MaskRect&) = default;
};

// The smallest rectangle holding both; an empty one is left out (b when both are empty).
IntRect unite_rects(const IntRect& a, const IntRect& b);

// The spans are tried in the order given: the first that touches a word gives its kind.
std::vector<MaskRect> span_word_boxes(const MaskText& text, std::span<const PrivateSpan> spans);
std::vector<MaskRect> pad_mask_boxes(std::span<const WordBox> boxes);
std::vector<MaskRect> merge_mask_rects(std::span<const MaskRect> rects);

}  // namespace tessivo
