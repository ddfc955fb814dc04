#pragma once
// The program's one pixel record: the frozen screen, a rendered selection, the picture handed
// to text recognition, masking and the queries.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "base/rect.h"

namespace tessivo {

struct Image {
  // 4 bytes a pixel in the order blue, green, red, alpha; rows top-down and packed
  // (stride = width x 4). The alpha is carried along but never used for blending here.
  std::vector<uint8_t> pixels;
  uint32_t width = 0;
  uint32_t height = 0;

  // An image of the given size with every byte 0.
  static Image blank(uint32_t width, uint32_t height);

  // width x height x 4 as a byte count.
  std::size_t byte_size() const { return std::size_t{width} * height * 4; }
  // True when `pixels` holds exactly width x height x 4 bytes.
  bool is_consistent() const { return pixels.size() == byte_size(); }
  bool is_empty() const { return width == 0 || height == 0; }

  // A new image holding the pixels of `rect` (right and bottom exclusive, in this image's
  // pixels). The rectangle is clipped to the image first, so nothing outside the buffer is
  // ever read: a rectangle that misses the image, or an image whose pixel buffer does not
  // match its size, gives an empty image (0 x 0).
  Image crop(const IntRect& rect) const;

  friend bool operator==(const Image&, const Image&) = default;
};

// Pixels taken four bytes at a time (blue, green, red, alpha) become red, green, blue; the
// alpha is dropped, as is a trailing remainder of fewer than four bytes.
std::vector<uint8_t> image_to_rgb(std::span<const uint8_t> pixels);

// The same conversion into a caller's buffer of pixel_count x 3 bytes, for code that
// converts row by row (the PNG encoder).
void bgra_to_rgb(const uint8_t* bgra, uint8_t* rgb, std::size_t pixel_count);

}  // namespace tessivo
