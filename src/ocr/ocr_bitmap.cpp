#include "ocr/ocr_bitmap.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <utility>
#include <vector>

namespace tessivo {
namespace {

// A side divided by the shrink factor, kept at one pixel when that would leave none.
uint32_t shrunk_side(uint32_t side, uint32_t k) {
  if (side == 0) return 0;
  return std::max<uint32_t>(1, side / k);
}

// Blocks of a fixed length, so that the compiler turns each into vector code.
constexpr std::size_t kBlock = 16;

// The vertical half of the bilinear filter: two picture rows weighted in quarters, each
// channel of `out` four times the blend.
void blend_rows(const uint8_t* __restrict upper, uint16_t upper_weight,
                const uint8_t* __restrict lower, uint16_t lower_weight, std::size_t count,
                uint16_t* __restrict out) {
  std::size_t i = 0;
  for (; i + kBlock <= count; i += kBlock) {
    for (std::size_t k = 0; k < kBlock; ++k) {
      out[i + k] = uint16_t(upper[i + k] * upper_weight + lower[i + k] * lower_weight);
    }
  }
  for (; i < count; ++i) out[i] = uint16_t(upper[i] * upper_weight + lower[i] * lower_weight);
}

// The horizontal half: a blended row at twice its width, weighted in quarters and rounded
// half up from sixteenths (the weights make every value exact). Bitmap column 0 lies on pixel
// 0; column 2i + 1 is 3/4 pixel i and 1/4 pixel i + 1 (held at the last), column 2i + 2 is
// 1/4 pixel i and 3/4 pixel i + 1.
void widen_row(const uint16_t* __restrict row, uint32_t width, uint8_t* __restrict out) {
  for (int c = 0; c < 4; ++c) out[c] = uint8_t((row[c] * 4 + 8) >> 4);
  const std::size_t inner = (std::size_t(width) - 1) * 4;  // channels with a right neighbour
  uint8_t* odd = out + 4;
  std::size_t k = 0;
  for (; k + kBlock <= inner; k += kBlock) {
    uint8_t left[kBlock];
    uint8_t right[kBlock];
    for (std::size_t j = 0; j < kBlock; ++j) {
      left[j] = uint8_t((row[k + j] * 3 + row[k + j + 4] + 8) >> 4);
      right[j] = uint8_t((row[k + j] + row[k + j + 4] * 3 + 8) >> 4);
    }
    for (std::size_t p = 0; p < kBlock / 4; ++p) {
      std::memcpy(odd + (k + p * 4) * 2, left + p * 4, 4);
      std::memcpy(odd + (k + p * 4) * 2 + 4, right + p * 4, 4);
    }
  }
  for (; k < inner; ++k) {
    const std::size_t at = (k / 4) * 8 + k % 4;
    odd[at] = uint8_t((row[k] * 3 + row[k + 4] + 8) >> 4);
    odd[at + 4] = uint8_t((row[k] + row[k + 4] * 3 + 8) >> 4);
  }
  // The last column pair: both on the last pixel.
  for (int c = 0; c < 4; ++c) odd[inner * 2 + c] = uint8_t((row[inner + c] * 4 + 8) >> 4);
}

}  // namespace

OcrScale ocr_scale(uint32_t width, uint32_t height, uint32_t max_dimension) {
  const uint64_t m = max_dimension == 0 ? kDefaultOcrMaxDimension : max_dimension;
  const uint64_t longer = std::max(width, height);
  if (longer > m) {
    const auto k = uint32_t((longer + m - 1) / m);
    return {OcrScale::Kind::Shrink, k, shrunk_side(width, k), shrunk_side(height, k), float(k)};
  }
  if (2 * longer <= m) {
    return {OcrScale::Kind::Double, 1, 2 * width, 2 * height, 0.5f};
  }
  return {OcrScale::Kind::Same, 1, width, height, 1.0f};
}

Image shrink_picture(const Image& picture, uint32_t k) {
  if (k == 0) k = 1;
  if (picture.is_empty() || !picture.is_consistent()) return {};
  Image out = Image::blank(shrunk_side(picture.width, k), shrunk_side(picture.height, k));
  uint8_t* target = out.pixels.data();
  for (uint32_t y = 0; y < out.height; ++y) {
    const uint8_t* row = picture.pixels.data() + std::size_t(y) * k * picture.width * 4;
    for (uint32_t x = 0; x < out.width; ++x, target += 4) {
      std::memcpy(target, row + std::size_t(x) * k * 4, 4);
    }
  }
  return out;
}

Image double_picture(const Image& picture) {
  const uint32_t w = picture.width;
  const uint32_t h = picture.height;
  if (picture.is_empty() || !picture.is_consistent() || w > 0x7FFFFFFF || h > 0x7FFFFFFF) {
    return {};
  }
  Image out = Image::blank(2 * w, 2 * h);
  const std::size_t in_row = std::size_t(w) * 4;
  const std::size_t out_row = in_row * 2;
  std::vector<uint16_t> blended(in_row);
  const auto source_row = [&](uint32_t y) { return picture.pixels.data() + y * in_row; };
  const auto emit = [&](uint32_t y, uint16_t upper_weight, uint16_t lower_weight, uint32_t upper,
                        uint32_t lower) {
    blend_rows(source_row(upper), upper_weight, source_row(lower), lower_weight, in_row,
               blended.data());
    widen_row(blended.data(), w, out.pixels.data() + y * out_row);
  };
  // Bitmap row 0 lies on picture row 0; row 2j + 1 is 3/4 row j and 1/4 row j + 1 (held at
  // the last), row 2j + 2 is 1/4 row j and 3/4 row j + 1.
  emit(0, 4, 0, 0, 0);
  for (uint32_t j = 0; j < h; ++j) {
    const uint32_t next = std::min(j + 1, h - 1);
    emit(2 * j + 1, 3, 1, j, next);
    if (j + 1 < h) emit(2 * j + 2, 1, 3, j, next);
  }
  return out;
}

}  // namespace tessivo
