#include "image/image.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace tessivo {

Image Image::blank(uint32_t width, uint32_t height) {
  Image image;
  image.width = width;
  image.height = height;
  image.pixels.assign(image.byte_size(), 0);
  return image;
}

Image Image::crop(const IntRect& rect) const {
  if (!is_consistent()) return {};
  // 64-bit bounds: the image's own size may exceed what IntRect holds.
  const int64_t left = std::max<int64_t>(rect.left, 0);
  const int64_t top = std::max<int64_t>(rect.top, 0);
  const int64_t right = std::min<int64_t>(rect.right, width);
  const int64_t bottom = std::min<int64_t>(rect.bottom, height);
  if (right <= left || bottom <= top) return {};

  Image out;
  out.width = static_cast<uint32_t>(right - left);
  out.height = static_cast<uint32_t>(bottom - top);
  out.pixels.resize(out.byte_size());
  const std::size_t row_bytes = std::size_t{out.width} * 4;
  uint8_t* dst = out.pixels.data();
  for (int64_t y = top; y < bottom; ++y, dst += row_bytes) {
    const std::size_t start =
        (static_cast<std::size_t>(y) * width + static_cast<std::size_t>(left)) * 4;
    std::memcpy(dst, pixels.data() + start, row_bytes);
  }
  return out;
}

namespace {

uint32_t load32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

void store32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

// Blue, green, red, alpha as a little-endian word becomes red | green << 8 | blue << 16.
uint32_t swap_to_rgb(uint32_t bgra) { return std::byteswap(bgra) >> 8; }

}  // namespace

void bgra_to_rgb(const uint8_t* bgra, uint8_t* rgb, std::size_t pixel_count) {
  std::size_t i = 0;
  // Four pixels (16 bytes) become three words (12 bytes).
  for (; i + 4 <= pixel_count; i += 4, bgra += 16, rgb += 12) {
    const uint32_t q0 = swap_to_rgb(load32(bgra));
    const uint32_t q1 = swap_to_rgb(load32(bgra + 4));
    const uint32_t q2 = swap_to_rgb(load32(bgra + 8));
    const uint32_t q3 = swap_to_rgb(load32(bgra + 12));
    store32(rgb, q0 | q1 << 24);
    store32(rgb + 4, q1 >> 8 | q2 << 16);
    store32(rgb + 8, q2 >> 16 | q3 << 8);
  }
  for (; i < pixel_count; ++i, bgra += 4, rgb += 3) {
    rgb[0] = bgra[2];
    rgb[1] = bgra[1];
    rgb[2] = bgra[0];
  }
}

std::vector<uint8_t> image_to_rgb(std::span<const uint8_t> pixels) {
  const std::size_t count = pixels.size() / 4;
  std::vector<uint8_t> rgb(count * 3);
  bgra_to_rgb(pixels.data(), rgb.data(), count);
  return rgb;
}

}  // namespace tessivo
