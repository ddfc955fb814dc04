#include "draw/composite.h"

#include <algorithm>
#include <cstring>

#include "draw/blend.h"

namespace tessivo {

namespace {

IntRect extent(ConstPixmapView p) { return {0, 0, p.width, p.height}; }

// Eight zero bytes at once: the transparent stretches of a shape layer go by fast.
inline bool transparent_pair(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v == 0;
}

inline void blit_pixel(uint8_t* dst, const uint8_t* src) {
  const uint32_t a = src[3];
  if (a == 0) return;
  if (a == 255) {
    std::memcpy(dst, src, 3);
    return;
  }
  const uint32_t rest = 255 - a;
  for (int c = 0; c < 3; ++c) {
    const uint32_t v = (dst[c] * rest + 127) / 255 + src[c];
    dst[c] = uint8_t(std::min<uint32_t>(v, 255));  // only a source that is not premultiplied
  }
}

void blit_row(uint8_t* dst, const uint8_t* src, int32_t count) {
  int32_t i = 0;
  for (; i + 2 <= count; i += 2) {
    if (transparent_pair(src + i * 4)) continue;
    blit_pixel(dst + i * 4, src + i * 4);
    blit_pixel(dst + i * 4 + 4, src + i * 4 + 4);
  }
  if (i < count) blit_pixel(dst + i * 4, src + i * 4);
}

inline void over_pixel(uint8_t* dst, const uint8_t* src) {
  const uint32_t s = blend::load(src);
  if (s >> 24 == 255) {
    blend::store(dst, s);
  } else if (s != 0) {
    blend::store(dst, blend::over(blend::load(dst), s));
  }
}

void over_row(uint8_t* dst, const uint8_t* src, int32_t count) {
  int32_t i = 0;
  while (i < count) {
    if (i + 2 <= count && transparent_pair(src + i * 4)) {
      i += 2;
      continue;
    }
    over_pixel(dst + i * 4, src + i * 4);
    ++i;
  }
}

}  // namespace

void blit_premultiplied(std::span<uint8_t> bitmap, uint32_t row_pixels, ConstPixmapView pixmap,
                        int32_t x, int32_t y, IntRect clip) {
  if (pixmap.data == nullptr || row_pixels == 0 || row_pixels > uint32_t(INT32_MAX) / 4) return;
  const uint64_t rows = bitmap.size() / (uint64_t{row_pixels} * 4);
  const IntRect inside{0, 0, int32_t(row_pixels), int32_t(std::min<uint64_t>(rows, INT32_MAX))};
  // Where the pixmap lands, in 64 bits so that a placement near the ends of int cannot wrap.
  const int64_t right = std::min<int64_t>(int64_t{x} + pixmap.width, INT32_MAX);
  const int64_t bottom = std::min<int64_t>(int64_t{y} + pixmap.height, INT32_MAX);
  const IntRect placed{x, y, int32_t(right), int32_t(bottom)};
  const IntRect area = clip.intersection(inside).intersection(placed);
  if (area.is_empty()) return;
  const size_t stride = size_t(row_pixels) * 4;
  for (int32_t row = area.top; row < area.bottom; ++row) {
    uint8_t* dst = bitmap.data() + size_t(row) * stride + size_t(area.left) * 4;
    const uint8_t* src = pixmap.pixel(area.left - x, row - y);
    blit_row(dst, src, area.right - area.left);
  }
}

void composite_layer(PixmapView target, ConstPixmapView source) {
  composite_layer(target, source, extent(source));
}

void composite_layer(PixmapView target, ConstPixmapView source, IntRect area) {
  if (target.data() == nullptr || source.data == nullptr) return;
  area = area.intersection(extent(source)).intersection(extent(target));
  if (area.is_empty()) return;
  for (int32_t row = area.top; row < area.bottom; ++row) {
    over_row(target.pixel(area.left, row), source.pixel(area.left, row), area.right - area.left);
  }
}

void copy_area(PixmapView target, ConstPixmapView source, IntRect area) {
  if (target.data() == nullptr || source.data == nullptr) return;
  area = area.intersection(extent(source)).intersection(extent(target));
  if (area.is_empty()) return;
  const size_t bytes = size_t(area.right - area.left) * 4;
  for (int32_t row = area.top; row < area.bottom; ++row) {
    std::memcpy(target.pixel(area.left, row), source.pixel(area.left, row), bytes);
  }
}

}  // namespace tessivo
