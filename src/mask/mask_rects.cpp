#include "mask/mask_rects.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace tessivo {
namespace {

IntRect rect_of(const WordSpan& w) { return {w.left, w.top, w.right, w.bottom}; }
IntRect rect_of(const MaskRect& r) { return {r.left, r.top, r.right, r.bottom}; }
MaskRect mask_rect(const IntRect& r, PrivateKind kind) {
  return {r.left, r.top, r.right, r.bottom, kind};
}

int32_t saturate(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

int32_t saturate(float v) {
  if (std::isnan(v)) return 0;
  if (v <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
  if (v >= 2147483648.0f) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(v);
}

// The margin follows the text height: 15 %, never under 2 pixels.
int32_t margin(const IntRect& r) {
  const float height = static_cast<float>(r.height());
  return std::max(2, saturate(std::round(0.15f * height)));
}

bool overlap(const MaskRect& a, const MaskRect& b) {
  return int64_t{std::min(a.right, b.right)} - std::max(a.left, b.left) > 0 &&
         int64_t{std::min(a.bottom, b.bottom)} - std::max(a.top, b.top) > 0;
}

std::optional<PrivateKind> first_touching(const WordSpan& word,
                                          std::span<const PrivateSpan> spans) {
  for (const PrivateSpan& s : spans) {
    if (s.start < word.end && word.start < s.end) return s.kind;
  }
  return std::nullopt;
}

}  // namespace

IntRect unite_rects(const IntRect& a, const IntRect& b) {
  if (a.is_empty()) return b;
  if (b.is_empty()) return a;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
          std::max(a.bottom, b.bottom)};
}

std::vector<MaskRect> span_word_boxes(const MaskText& text, std::span<const PrivateSpan> spans) {
  if (spans.empty()) return {};
  std::vector<WordBox> boxes;
  std::optional<std::size_t> last_touched;
  for (std::size_t i = 0; i < text.words.size(); ++i) {
    const WordSpan& word = text.words[i];
    const std::optional<PrivateKind> kind = first_touching(word, spans);
    if (!kind) continue;
    // Consecutive touched words of one line share a box.
    if (!boxes.empty() && boxes.back().line == word.line && last_touched &&
        *last_touched + 1 == i) {
      boxes.back().rect = unite_rects(boxes.back().rect, rect_of(word));
    } else {
      boxes.push_back({rect_of(word), *kind, word.line});
    }
    last_touched = i;
  }
  return pad_mask_boxes(boxes);
}

std::vector<MaskRect> pad_mask_boxes(std::span<const WordBox> boxes) {
  std::vector<MaskRect> out;
  out.reserve(boxes.size());
  for (const WordBox& box : boxes) {
    const int64_t pad = margin(box.rect);
    const IntRect& r = box.rect;
    out.push_back({saturate(r.left - pad), saturate(r.top - pad), saturate(r.right + pad),
                   saturate(r.bottom + pad), box.kind});
  }
  return out;
}

std::vector<MaskRect> merge_mask_rects(std::span<const MaskRect> rects) {
  std::vector<MaskRect> out;
  for (const MaskRect& input : rects) {
    MaskRect current = input;
    // A union can reach rectangles that the smaller one missed: look again each time.
    for (;;) {
      const auto hit = std::find_if(out.begin(), out.end(),
                                    [&](const MaskRect& r) { return overlap(r, current); });
      if (hit == out.end()) break;
      current = mask_rect(unite_rects(rect_of(current), rect_of(*hit)), current.kind);
      out.erase(hit);
    }
    out.push_back(current);
  }
  return out;
}

}  // namespace tessivo
