#pragma once
// Premultiplied 32-bit pixmaps: 4 bytes a pixel in the order blue, green, red, alpha, rows
// top-down, the layout of the 32-bit DIB sections, so pixmaps and bitmaps share bytes as they are.
// A Pixmap owns its pixels; a PixmapView borrows memory that someone else owns (a DIB section,
// a video frame) and must not outlive it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

namespace tessivo {

// A colour as seen on screen, not premultiplied. The rasteriser writes it as the bytes blue,
// green, red, alpha (premultiplied): #E53935 drawn opaque lands as 35 39 E5 FF.
struct Rgba {
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;
  uint8_t a = 255;

  // The program's colour word: red in the low byte, then green, blue and alpha.
  static constexpr Rgba from_word(uint32_t word) {
    return {static_cast<uint8_t>(word), static_cast<uint8_t>(word >> 8),
            static_cast<uint8_t>(word >> 16), static_cast<uint8_t>(word >> 24)};
  }
  constexpr uint32_t word() const {
    return uint32_t{r} | uint32_t{g} << 8 | uint32_t{b} << 16 | uint32_t{a} << 24;
  }
  constexpr Rgba with_alpha(uint8_t alpha) const { return {r, g, b, alpha}; }
  constexpr Rgba opaque() const { return with_alpha(255); }

  friend constexpr bool operator==(const Rgba&, const Rgba&) = default;
};

// The largest width or height of a pixmap. The rasteriser works in 1/256 pixel and keeps
// every coordinate of this range exact in 32-bit integers.
inline constexpr int kMaxPixmapSide = 32767;

// Read-only borrowed pixels.
struct ConstPixmapView {
  const uint8_t* data = nullptr;
  int width = 0;
  int height = 0;
  ptrdiff_t stride = 0;  // bytes from one row to the next

  const uint8_t* row(int y) const { return data + y * stride; }
  const uint8_t* pixel(int x, int y) const { return row(y) + x * 4; }
};

// Writable borrowed pixels. Only `borrow` makes a valid one: non-null memory, sides in
// 1..kMaxPixmapSide, stride at least width x 4.
class PixmapView {
 public:
  PixmapView() = default;
  static std::optional<PixmapView> borrow(uint8_t* data, int width, int height, ptrdiff_t stride);

  uint8_t* data() const { return data_; }
  int width() const { return width_; }
  int height() const { return height_; }
  ptrdiff_t stride() const { return stride_; }
  uint8_t* row(int y) const { return data_ + y * stride_; }
  uint8_t* pixel(int x, int y) const { return row(y) + x * 4; }
  ConstPixmapView as_const() const { return {data_, width_, height_, stride_}; }
  operator ConstPixmapView() const { return as_const(); }

  // Every pixel transparent (all bytes 0).
  void clear() const;

 private:
  PixmapView(uint8_t* data, int width, int height, ptrdiff_t stride)
      : data_(data), width_(width), height_(height), stride_(stride) {}

  uint8_t* data_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  ptrdiff_t stride_ = 0;

  friend class Pixmap;
};

// Pixels of its own, rows packed (stride = width x 4), fully transparent when made.
class Pixmap {
 public:
  // Nothing for a side of 0, a side beyond kMaxPixmapSide or memory that cannot be had.
  static std::optional<Pixmap> create(int width, int height);

  Pixmap(Pixmap&&) noexcept = default;
  Pixmap& operator=(Pixmap&&) noexcept = default;
  // A byte copy; nothing when the memory cannot be had.
  std::optional<Pixmap> clone() const;

  int width() const { return width_; }
  int height() const { return height_; }
  ptrdiff_t stride() const { return ptrdiff_t{width_} * 4; }
  size_t size_bytes() const { return size_t(width_) * size_t(height_) * 4; }
  uint8_t* data() { return pixels_.get(); }
  const uint8_t* data() const { return pixels_.get(); }
  const uint8_t* pixel(int x, int y) const { return data() + (size_t(y) * width_ + x) * 4; }

  PixmapView view() { return {pixels_.get(), width_, height_, stride()}; }
  ConstPixmapView view() const { return {pixels_.get(), width_, height_, stride()}; }

 private:
  Pixmap(std::unique_ptr<uint8_t[]> pixels, int width, int height)
      : pixels_(std::move(pixels)), width_(width), height_(height) {}

  std::unique_ptr<uint8_t[]> pixels_;
  int width_ = 0;
  int height_ = 0;
};

// Source-over of `source` onto `target` with the source's top-left pixel at (x, y); only the
// overlapping pixels are touched. Opaque source pixels are copied, transparent ones skipped.
void draw_pixmap(PixmapView target, ConstPixmapView source, int x, int y);

}  // namespace tessivo
