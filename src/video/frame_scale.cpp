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
  // Pixel counts seen here are the products of a column span's and a row span's.
  uint64_t most = 0;
  for (const Span& c : columns_) most = std::max<uint64_t>(most, c.count);
  widest_columns_ = static_cast<uint32_t>(most);
  uint64_t most_rows = 0;
  for (const Span& r : rows_) most_rows = std::max<uint64_t>(most_rows, r.count);
  const uint64_t largest = std::min<uint64_t>(most * most_rows, 4000);
  reciprocals_.assign(largest + 1, 0);
  for (uint64_t n = 1; n <= largest; ++n) reciprocals_[n] = ((uint64_t{1} << 32) + n - 1) / n;
}

namespace {

// One output pixel from `rows` source rows (each `row_bytes` apart) of `count` pixels.
template <uint32_t kRows>
inline void average(const uint8_t* p, std::size_t row_bytes, uint32_t rows, uint32_t count,
                    uint64_t reciprocal, uint8_t* to) {
  uint32_t b = 0, g = 0, r = 0;
  const uint32_t n_rows = kRows ? kRows : rows;
  for (uint32_t y = 0; y < n_rows; ++y, p += row_bytes) {
    const uint8_t* q = p;
    for (uint32_t c = 0; c < count; ++c, q += 4) b += q[0], g += q[1], r += q[2];
  }
  to[0] = static_cast<uint8_t>(b * reciprocal >> 32);
  to[1] = static_cast<uint8_t>(g * reciprocal >> 32);
  to[2] = static_cast<uint8_t>(r * reciprocal >> 32);
  to[3] = 255;
}

}  // namespace

void BoxScaler::scale(std::span<const uint8_t> source, std::span<uint8_t> out) {
  const std::size_t source_row = std::size_t{source_width_} * 4;
  if (width_ == 0 || source.size() < source_row * source_height_ ||
      out.size() < std::size_t{width_} * height_ * 4) {
    return;
  }
  uint8_t* to = out.data();
  for (const Span& rows : rows_) {
    const uint8_t* row = source.data() + std::size_t{rows.first} * source_row;
    if (reciprocal(uint64_t{widest_columns_} * rows.count) != 0) {
      for (const Span& columns : columns_) {
        const uint64_t m = reciprocal(uint64_t{columns.count} * rows.count);
        const uint8_t* p = row + std::size_t{columns.first} * 4;
        switch (rows.count) {
          case 1:
            average<1>(p, source_row, 1, columns.count, m, to);
            break;
          case 2:
            average<2>(p, source_row, 2, columns.count, m, to);
            break;
          default:
            average<0>(p, source_row, rows.count, columns.count, m, to);
        }
        to += 4;
      }
      continue;
    }
    // Spans too large for 32-bit sums and reciprocals: column sums, then 64-bit division.
    std::fill(sums_.begin(), sums_.end(), 0u);
    for (uint32_t r = 0; r < rows.count; ++r) {
      const uint8_t* p = row + std::size_t{r} * source_row;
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
