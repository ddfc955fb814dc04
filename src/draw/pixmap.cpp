#include "draw/pixmap.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "draw/blend.h"

namespace tessivo {

namespace {

bool valid_side(int side) { return side > 0 && side <= kMaxPixmapSide; }

std::unique_ptr<uint8_t[]> allocate(size_t bytes) {
  return std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[bytes]());
}

}  // namespace

std::optional<PixmapView> PixmapView::borrow(uint8_t* data, int width, int height,
                                             ptrdiff_t stride) {
  if (data == nullptr || !valid_side(width) || !valid_side(height)) return std::nullopt;
  if (stride < ptrdiff_t{width} * 4) return std::nullopt;
  return PixmapView(data, width, height, stride);
}

void PixmapView::clear() const {
  for (int y = 0; y < height_; ++y) std::memset(row(y), 0, size_t(width_) * 4);
}

std::optional<Pixmap> Pixmap::create(int width, int height) {
  if (!valid_side(width) || !valid_side(height)) return std::nullopt;
  auto pixels = allocate(size_t(width) * size_t(height) * 4);
  if (!pixels) return std::nullopt;
  return Pixmap(std::move(pixels), width, height);
}

std::optional<Pixmap> Pixmap::clone() const {
  auto pixels = allocate(size_bytes());
  if (!pixels) return std::nullopt;
  std::memcpy(pixels.get(), data(), size_bytes());
  return Pixmap(std::move(pixels), width_, height_);
}

void draw_pixmap(PixmapView target, ConstPixmapView source, int x, int y) {
  if (target.data() == nullptr || source.data == nullptr) return;
  // 64-bit, so that offsets near the ends of int cannot wrap.
  const int64_t left = std::max<int64_t>(0, x);
  const int64_t top = std::max<int64_t>(0, y);
  const int64_t right = std::min<int64_t>(target.width(), int64_t{x} + source.width);
  const int64_t bottom = std::min<int64_t>(target.height(), int64_t{y} + source.height);
  if (left >= right || top >= bottom) return;
  for (int64_t ty = top; ty < bottom; ++ty) {
    blend::over_row(target.pixel(int(left), int(ty)), source.pixel(int(left - x), int(ty - y)),
                    right - left);
  }
}

}  // namespace tessivo
