#pragma once
// Box-filter scaling of 32-bit frames (rows packed top-down): output pixel (x, y) averages the
// source columns x sw / w up to max(that + 1, (x + 1) sw / w) and the rows likewise, each of
// bytes 0 to 2 as the truncated mean; byte 3 becomes 255. Used when a frame is made smaller
// for a GIF and when a frame of another size has to fit a file made for the first size.

#include <cstdint>
#include <span>
#include <vector>

namespace tessivo {

class BoxScaler {
 public:
  // Sides of 0 scale nothing (every call leaves the output as it is).
  BoxScaler(uint32_t source_width, uint32_t source_height, uint32_t width, uint32_t height);

  uint32_t source_width() const { return source_width_; }
  uint32_t source_height() const { return source_height_; }
  uint32_t width() const { return width_; }
  uint32_t height() const { return height_; }

  // `source` holds source_width x source_height x 4 bytes and `out` width x height x 4; a
  // shorter buffer leaves the output as it is.
  void scale(std::span<const uint8_t> source, std::span<uint8_t> out);

 private:
  struct Span {
    uint32_t first;
    uint32_t count;
  };
  // floor(sum / n) as (sum x reciprocal) >> 32, exact for every sum of n bytes while
  // 255 n^2 < 2^32; 0 where a division is needed instead.
  uint64_t reciprocal(uint64_t n) const { return n < reciprocals_.size() ? reciprocals_[n] : 0; }

  uint32_t source_width_, source_height_, width_, height_;
  std::vector<Span> columns_, rows_;
  std::vector<uint32_t> sums_;  // one row of column sums, three channels each
  std::vector<uint64_t> reciprocals_;
  uint32_t widest_columns_ = 0;  // the most columns one output pixel averages
};

// A frame scaled to width x height in one call.
std::vector<uint8_t> scale_frame(std::span<const uint8_t> source, uint32_t source_width,
                                 uint32_t source_height, uint32_t width, uint32_t height);

}  // namespace tessivo
