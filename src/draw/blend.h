#pragma once
// Pixel arithmetic shared by the painters: premultiplied source-over on BGRA bytes.

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "draw/pixmap.h"

namespace tessivo::blend {

// round(a x b / 255) for bytes, exactly.
constexpr uint32_t mul255(uint32_t a, uint32_t b) {
  const uint32_t t = a * b + 128;
  return (t + (t >> 8)) >> 8;
}

// The same on the two bytes 0x00FF00FF of `pair` at once.
constexpr uint32_t mul255_pair(uint32_t pair, uint32_t b) {
  const uint32_t t = (pair & 0x00FF00FFu) * b + 0x00800080u;
  return ((t + ((t >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
}

// A colour as the pixel word of its premultiplied bytes B, G, R, A (little-endian).
constexpr uint32_t premultiplied_word(Rgba c) {
  return mul255(c.b, c.a) | mul255(c.g, c.a) << 8 | mul255(c.r, c.a) << 16 | uint32_t{c.a} << 24;
}

// Every byte of a premultiplied pixel word scaled by coverage / 255.
constexpr uint32_t scale_word(uint32_t word, uint32_t coverage) {
  return mul255_pair(word, coverage) | mul255_pair(word >> 8, coverage) << 8;
}

// a + b on the two bytes 0x00FF00FF of each, saturating at 255.
constexpr uint32_t add_pair_saturated(uint32_t a, uint32_t b) {
  const uint32_t sum = (a & 0x00FF00FFu) + (b & 0x00FF00FFu);
  const uint32_t carry = (sum >> 8) & 0x00010001u;
  return (sum | carry * 0xFFu) & 0x00FF00FFu;
}

// Premultiplied source-over: dst = src + dst - dst x src alpha. Saturating, so that a source
// whose colour bytes exceed its alpha (not truly premultiplied) cannot spill into a neighbour.
constexpr uint32_t over(uint32_t dst, uint32_t src) {
  const uint32_t alpha = src >> 24;
  if (alpha == 255) return src;
  const uint32_t rest = dst - scale_word(dst, alpha);
  return add_pair_saturated(src, rest) | add_pair_saturated(src >> 8, rest >> 8) << 8;
}

// The same for a source known to be premultiplied (no colour byte above its alpha).
constexpr uint32_t over_premultiplied(uint32_t dst, uint32_t src) {
  return src + (dst - scale_word(dst, src >> 24));
}

inline uint32_t load(const uint8_t* p) {
  uint32_t w;
  std::memcpy(&w, p, 4);
  return w;
}
inline void store(uint8_t* p, uint32_t w) { std::memcpy(p, &w, 4); }

// `count` pixels from `p` on: the premultiplied `src` over each (an opaque one is copied).
inline void over_span(uint8_t* p, int count, uint32_t src) {
  const uint32_t alpha = src >> 24;
  int i = 0;
#if defined(__SSE2__)
  const __m128i colour = _mm_set1_epi32(int(src));
  if (alpha == 255) {
    for (; i + 4 <= count; i += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i * 4), colour);
  } else {
    // dst + src - round(dst x alpha / 255), four pixels at a time in 16-bit lanes.
    const __m128i zero = _mm_setzero_si128();
    const __m128i factor = _mm_set1_epi16(short(alpha));
    const __m128i half = _mm_set1_epi16(128);
    for (; i + 4 <= count; i += 4) {
      const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i * 4));
      __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), factor), half);
      __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), factor), half);
      lo = _mm_srli_epi16(_mm_add_epi16(lo, _mm_srli_epi16(lo, 8)), 8);
      hi = _mm_srli_epi16(_mm_add_epi16(hi, _mm_srli_epi16(hi, 8)), 8);
      const __m128i taken = _mm_packus_epi16(lo, hi);
      const __m128i out = _mm_add_epi8(_mm_sub_epi8(d, taken), colour);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i * 4), out);
    }
  }
#endif
  for (; i < count; ++i) {
    uint8_t* q = p + i * 4;
    store(q, alpha == 255 ? src : over_premultiplied(load(q), src));
  }
}

// `count` source pixels over as many target pixels, each as `over` gives it: transparent ones
// leave the target, opaque ones are copied.
inline void over_row(uint8_t* dst, const uint8_t* src, int64_t count) {
  int64_t i = 0;
#if defined(__SSE2__)
  // Four pixels at a time in 16-bit lanes: dst - round(dst x alpha / 255), plus src saturated.
  const __m128i zero = _mm_setzero_si128();
  const __m128i half = _mm_set1_epi16(128);
  const auto taken = [&](__m128i d, __m128i s) {
    const __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, _MM_SHUFFLE(3, 3, 3, 3)),
                                              _MM_SHUFFLE(3, 3, 3, 3));
    __m128i t = _mm_add_epi16(_mm_mullo_epi16(d, alpha), half);
    return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
  };
  for (; i + 4 <= count; i += 4) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i * 4));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i * 4));
    const __m128i lo = taken(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi8(s, zero));
    const __m128i hi = taken(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi8(s, zero));
    const __m128i out = _mm_adds_epu8(s, _mm_sub_epi8(d, _mm_packus_epi16(lo, hi)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i * 4), out);
  }
#endif
  for (; i < count; ++i) {
    const uint32_t s = load(src + i * 4);
    if (s != 0) store(dst + i * 4, over(load(dst + i * 4), s));
  }
}

}  // namespace tessivo::blend
