#include "video/frame_scale.h"

#include <algorithm>

namespace tessivo {
namespace {

template <typename Span>
std::vector<Span> spans(uint32_t source, uint32_t target) {
  std::vector<Span> out(target);
  for (uint32_t i = 0; i < target; ++i) {
    const uint64_t first = uint64_t{i} * source / target;
    const uint64_t end = std::max(first + 1, uint64_t{i + 1} * source / target);
    out[i] = {static_cast<uint32_t>(first), static_cast<uint32_t>(end - first)};
  }
  return out;
}

}  // namespace

BoxScaler::BoxScaler(uint32_t source_width, uint32_t source_height, uint32_t width, uint32_t height)
    : source_width_(source_width), source_height_(source_height), width_(width), height_(height) {
  if (source_width == 0 || source_height == 0 || width == 0 || height == 0) {
    source_width_ = source_height_ = width_ = height_ = 0;
    return;
  }
  columns_ = spans<Span>(source_width, width);
  rows_ = spans<Span>(source_height, height);
  sums_.resize(std::size_t{source_width} * 3);
}

void BoxScaler::scale(std::span<const uint8_t> source, std::span<uint8_t> out) {
  const std::size_t source_row = std::size_t{source_width_} * 4;
  if (width_ == 0 || source.size() < source_row * source_height_ ||
      out.size() < std::size_t{width_} * height_ * 4) {
    return;
  }
  uint8_t* to = out.data();
  for (const Span& rows : rows_) {
    // Column sums over this output row's source rows.
    std::fill(sums_.begin(), sums_.end(), 0u);
    for (uint32_t r = 0; r < rows.count; ++r) {
      const uint8_t* p = source.data() + std::size_t{rows.first + r} * source_row;
      uint32_t* s = sums_.data();
      for (uint32_t x = 0; x < source_width_; ++x, p += 4, s += 3) {
        s[0] += p[0];
        s[1] += p[1];
        s[2] += p[2];
      }
    }
    for (const Span& columns : columns_) {
      uint64_t b = 0, g = 0, r = 0;
      const uint32_t* s = sums_.data() + std::size_t{columns.first} * 3;
      for (uint32_t c = 0; c < columns.count; ++c, s += 3) {
        b += s[0];
        g += s[1];
        r += s[2];
      }
      const uint64_t n = uint64_t{columns.count} * rows.count;
      to[0] = static_cast<uint8_t>(b / n);
      to[1] = static_cast<uint8_t>(g / n);
      to[2] = static_cast<uint8_t>(r / n);
      to[3] = 255;
      to += 4;
    }
  }
}

std::vector<uint8_t> scale_frame(std::span<const uint8_t> source, uint32_t source_width,
                                 uint32_t source_height, uint32_t width, uint32_t height) {
  std::vector<uint8_t> out(std::size_t{width} * height * 4);
  BoxScaler(source_width, source_height, width, height).scale(source, out);
  return out;
}

}  // namespace tessivo
