#include "draw/marks.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/workers.h"
#include "draw/blend.h"
#include "draw/painter.h"
#include "draw/rounded_rect.h"
#include "draw/ui_colours.h"

namespace tessivo {

namespace {

constexpr Rgba kWhite{255, 255, 255, 255};

// Below this many pixels a band of the dimming is not worth a thread.
constexpr uint64_t kPixelsPerPart = 1 << 17;

// A size at 96 dpi times the scale: rounded half away from zero, saturated, NaN giving 0.
int32_t scaled_size(double v) {
  if (std::isnan(v)) return 0;
  const double r = std::round(v);
  if (r >= double(INT32_MAX)) return INT32_MAX;
  if (r <= double(INT32_MIN)) return INT32_MIN;
  return int32_t(r);
}

Stroke plain_stroke(double width) { return Stroke::solid(width, LineCap::Butt, LineJoin::Miter); }

void stroke_rect(Painter& painter, double left, double top, double right, double bottom,
                 double width, Rgba colour) {
  if (const auto path = rect_path(left, top, right - left, bottom - top)) {
    painter.stroke_path(*path, plain_stroke(width), colour);
  }
}

// Each colour byte times 120 / 256 (fraction dropped), alpha 255.
void dim_row(const uint8_t* src, uint8_t* dst, int32_t count) {
  int32_t i = 0;
#if defined(__SSE2__)
  // Four pixels at a time: the dim runs over the whole screen when the editor opens.
  const __m128i zero = _mm_setzero_si128();
  const __m128i factor = _mm_set1_epi16(120);
  const __m128i alpha = _mm_set1_epi32(int32_t(0xFF000000u));
  for (; i + 4 <= count; i += 4, src += 16, dst += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
    const __m128i lo = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(v, zero), factor), 8);
    const __m128i hi = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(v, zero), factor), 8);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst),
                     _mm_or_si128(_mm_packus_epi16(lo, hi), alpha));
  }
#endif
  for (; i < count; ++i, src += 4, dst += 4) {
    const uint32_t w = blend::load(src);
    const uint32_t blue_red = (((w & 0x00FF00FFu) * 120) >> 8) & 0x00FF00FFu;
    const uint32_t green = ((((w >> 8) & 0xFFu) * 120) >> 8) << 8;
    blend::store(dst, blue_red | green | 0xFF000000u);
  }
}

}  // namespace

void draw_overlay_dim(PixmapView back, ConstPixmapView frozen, std::optional<IntRect> clear,
                      IntRect clip) {
  if (back.data() == nullptr || frozen.data == nullptr || back.width() != frozen.width ||
      back.height() != frozen.height) {
    return;
  }
  clip = clip.intersection({0, 0, back.width(), back.height()});
  if (clip.is_empty()) return;
  const IntRect keep = clear ? clear->intersection(clip) : IntRect{};
  const auto dim_rows = [&](int32_t top, int32_t bottom) {
    for (int32_t y = top; y < bottom; ++y) {
      const uint8_t* src = frozen.row(y);
      uint8_t* dst = back.row(y);
      if (keep.is_empty() || y < keep.top || y >= keep.bottom) {
        dim_row(src + clip.left * 4, dst + clip.left * 4, clip.right - clip.left);
        continue;
      }
      dim_row(src + clip.left * 4, dst + clip.left * 4, keep.left - clip.left);
      std::memcpy(dst + keep.left * 4, src + keep.left * 4, size_t(keep.right - keep.left) * 4);
      dim_row(src + keep.right * 4, dst + keep.right * 4, clip.right - keep.right);
    }
  };
  // The first paint dims the whole screen while the user waits for it: bands of rows on
  // several cores.
  const int64_t rows = clip.height();
  const uint32_t parts = part_count(uint64_t(rows * clip.width()), kPixelsPerPart);
  run_parts(parts, [&](uint32_t part) {
    dim_rows(int32_t(clip.top + rows * part / parts),
             int32_t(clip.top + rows * (part + 1) / parts));
  });
}

void draw_selection_frame(PixmapView back, IntRect selection, double scale) {
  Painter painter(back);
  const int32_t c = std::max(scaled_size(scale), 1);
  const double f = c / 2.0;
  const double l = selection.left - f;
  const double t = selection.top - f;
  const double r = selection.right + f;
  const double b = selection.bottom + f;
  stroke_rect(painter, l, t, r, b, c, kWhite.with_alpha(235));
  std::vector<PointF> handles{{l, t}, {r, t}, {r, b}, {l, b}};
  if (r - l > 32 * scale) {
    handles.push_back({(l + r) / 2, t});
    handles.push_back({(l + r) / 2, b});
  }
  if (b - t > 32 * scale) {
    handles.push_back({l, (t + b) / 2});
    handles.push_back({r, (t + b) / 2});
  }
  const Stroke ring = plain_stroke(std::max(scale, 1.0));
  for (const PointF h : handles) {
    if (const auto circle = circle_path(h.x, h.y, 4 * scale)) {
      painter.fill_path(*circle, kWhite);
      painter.stroke_path(*circle, ring, Rgba{0, 0, 0, 80});
    }
  }
}

void draw_snap_frame(PixmapView back, IntRect rect, double scale) {
  Painter painter(back);
  const int32_t w = std::max(scaled_size(2 * scale), 2);
  const double inset = w / 2.0;
  stroke_rect(painter, rect.left + inset, rect.top + inset, rect.right - inset, rect.bottom - inset,
              w, kAccent);
}

void draw_width_preview(PixmapView back, int32_t cx, int32_t cy, float diameter) {
  // std::max keeps a NaN diameter NaN, and the circle is then refused.
  const auto circle = circle_path(cx, cy, std::max(diameter / 2, 1.5f));
  if (!circle) return;
  Painter painter(back);
  painter.stroke_path(*circle, plain_stroke(3), Rgba{0, 0, 0, 120});
  painter.stroke_path(*circle, plain_stroke(1.5), kWhite);
}

void fill_pill(PixmapView back, IntRect rect) {
  const double height = double(rect.bottom) - rect.top;
  const auto pill =
      rounded_rect_path(rect.left, rect.top, double(rect.right) - rect.left, height, height / 2);
  if (!pill) return;
  Painter painter(back);
  painter.fill_path(*pill, Rgba{28, 28, 28, 232});
}

void draw_caret(PixmapView back, IntRect rect, uint32_t colour) {
  Painter painter(back);
  painter.fill_rect(rect.left, rect.top, double(rect.right) - rect.left,
                    double(rect.bottom) - rect.top, Rgba::from_word(colour).opaque());
}

}  // namespace tessivo
