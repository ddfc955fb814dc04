#include "gif/gif_writer.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string_view>

#include "gif/lzw.h"

namespace tessivo {
namespace {

constexpr uint8_t kTransparent = 255;
// E_INVALIDARG: a picture of another size than the GIF's, which callers never pass.
constexpr int32_t kInvalidArgument = static_cast<int32_t>(0x80070057u);

bool differs(const uint8_t* a, const uint8_t* b) {
  // d + 8 above 16 as unsigned: d below -8 or above 8, without a branch per channel.
  const auto far = [](int x, int y) { return static_cast<unsigned>(x - y + 8) > 16u; };
  return far(a[0], b[0]) | far(a[1], b[1]) | far(a[2], b[2]);
}

// Two pixels at once are equal in blue, green and red: no change can hide there.
bool same_pair(const uint8_t* a, const uint8_t* b) {
  constexpr uint64_t kColour = 0x00FFFFFF00FFFFFFull;
  uint64_t x = 0, y = 0;
  std::memcpy(&x, a, 8);
  std::memcpy(&y, b, 8);
  return ((x ^ y) & kColour) == 0;
}

void put_u16(std::vector<uint8_t>& out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

int32_t clamp_delay(int64_t delay) {
  return static_cast<int32_t>(std::clamp<int64_t>(delay, 0, std::numeric_limits<int32_t>::max()));
}

}  // namespace

GifSize gif_size(uint32_t source_width, uint32_t source_height) {
  GifSize size;
  size.width = std::min<uint32_t>(source_width, 1000);
  const uint64_t height =
      uint64_t{source_height} * size.width / std::max<uint64_t>(source_width, 1);
  size.height = static_cast<uint32_t>(std::clamp<uint64_t>(height, 1, 65535));
  return size;
}

GifWriter::GifWriter(BufferedOutput& out, uint32_t width, uint32_t height)
    : out_(out), width_(width), height_(height) {}

Result<void> GifWriter::write_header() {
  std::vector<uint8_t> head = {'G', 'I', 'F', '8', '9', 'a'};
  put_u16(head, width_);
  put_u16(head, height_);
  head.insert(head.end(), {0x70, 0x00, 0x00, 0x21, 0xFF, 0x0B});
  for (char c : std::string_view("NETSCAPE2.0")) head.push_back(static_cast<uint8_t>(c));
  head.insert(head.end(), {0x03, 0x01, 0x00, 0x00, 0x00});
  return out_.write(head);
}

IntRect GifWriter::changed_rect(std::span<const uint8_t> picture) const {
  const std::size_t row_bytes = std::size_t{width_} * 4;
  int32_t left = std::numeric_limits<int32_t>::max(), right = -1, top = -1, bottom = -1;
  for (uint32_t y = 0; y < height_; ++y) {
    const uint8_t* p = picture.data() + y * row_bytes;
    const uint8_t* r = reference_.data() + y * row_bytes;
    uint32_t first = 0;
    while (first + 1 < width_ && same_pair(p + first * 4, r + first * 4)) first += 2;
    while (first < width_ && !differs(p + first * 4, r + first * 4)) ++first;
    if (first == width_) continue;
    uint32_t last = width_ - 1;
    while (last > first + 1 && same_pair(p + (last - 1) * 4, r + (last - 1) * 4)) last -= 2;
    while (last > first && !differs(p + last * 4, r + last * 4)) --last;
    left = std::min(left, static_cast<int32_t>(first));
    right = std::max(right, static_cast<int32_t>(last) + 1);
    if (top < 0) top = static_cast<int32_t>(y);
    bottom = static_cast<int32_t>(y) + 1;
  }
  if (top < 0) return {};
  return {left, top, right, bottom};
}

std::vector<uint8_t> GifWriter::encode(std::span<const uint8_t> picture, const IntRect& rect,
                                       bool all) {
  const std::size_t row_bytes = std::size_t{width_} * 4;
  const auto w = static_cast<std::size_t>(rect.width());
  const auto h = static_cast<std::size_t>(rect.height());
  changed_.resize(w * h);
  for (std::size_t y = 0; y < h; ++y) {
    const std::size_t at = (rect.top + y) * row_bytes + std::size_t(rect.left) * 4;
    const uint8_t* p = picture.data() + at;
    const uint8_t* r = reference_.data() + at;
    uint8_t* changed = changed_.data() + y * w;
    for (std::size_t x = 0; x < w; ++x, p += 4, r += 4) {
      changed[x] = all || differs(p, r);
      if (changed[x]) histogram_.add(p);
    }
  }
  const std::vector<ColorBox> boxes = median_cut(histogram_);
  const Palette palette = palette_of(boxes, histogram_);
  for (const ColorBox& box : boxes) {
    for (uint16_t cell : box.cells) histogram_[cell] = HistogramCell{};
  }

  indices_.resize(w * h);
  for (std::size_t y = 0; y < h; ++y) {
    const std::size_t at = (rect.top + y) * row_bytes + std::size_t(rect.left) * 4;
    const uint8_t* p = picture.data() + at;
    uint8_t* r = reference_.data() + at;
    const uint8_t* changed = changed_.data() + y * w;
    uint8_t* index = indices_.data() + y * w;
    for (std::size_t x = 0; x < w; ++x, p += 4, r += 4) {
      if (!changed[x]) {
        index[x] = kTransparent;
        continue;
      }
      index[x] = palette.entry_of_cell[color_cell(p[2], p[1], p[0])];
      r[0] = p[0], r[1] = p[1], r[2] = p[2];
    }
  }

  std::vector<uint8_t> bytes;
  bytes.reserve(10 + 768 + 1 + w * h / 2);
  bytes.push_back(0x2C);
  put_u16(bytes, static_cast<uint32_t>(rect.left));
  put_u16(bytes, static_cast<uint32_t>(rect.top));
  put_u16(bytes, static_cast<uint32_t>(w));
  put_u16(bytes, static_cast<uint32_t>(h));
  bytes.push_back(0x87);
  for (std::size_t k = 0; k < 256; ++k) {
    if (k < palette.colors.size()) {
      bytes.insert(bytes.end(), palette.colors[k].begin(), palette.colors[k].end());
    } else {
      bytes.insert(bytes.end(), {0, 0, 0});
    }
  }
  bytes.push_back(8);
  lzw_encode(indices_, bytes);
  return bytes;
}

Result<void> GifWriter::write_frame(std::span<const uint8_t> picture, int64_t delay) {
  delay = std::max<int64_t>(delay, 0);
  const std::size_t size = std::size_t{width_} * height_ * 4;
  if (picture.size() < size || width_ == 0 || height_ == 0) {
    return std::unexpected(Error::platform(kInvalidArgument, ""));
  }
  picture = picture.first(size);
  bool all = false;
  IntRect rect;
  if (reference_.empty()) {
    reference_.assign(picture.begin(), picture.end());
    rect = {0, 0, static_cast<int32_t>(width_), static_cast<int32_t>(height_)};
    all = true;
  } else {
    rect = changed_rect(picture);
  }
  if (rect.is_empty()) {
    if (pending_) pending_delay_ = clamp_delay(int64_t{pending_delay_} + delay);
    return {};
  }
  std::vector<uint8_t> frame = encode(picture, rect, all);
  if (auto written = write_pending_frame(); !written) return written;
  pending_ = std::move(frame);
  pending_delay_ = clamp_delay(delay);
  return {};
}

Result<void> GifWriter::write_pending_frame() {
  if (!pending_) return {};
  std::vector<uint8_t> control = {0x21, 0xF9, 0x04, 0x05};
  put_u16(control, static_cast<uint32_t>(std::clamp(pending_delay_, 2, 65535)));
  control.insert(control.end(), {kTransparent, 0x00});
  std::vector<uint8_t> frame = std::move(*pending_);
  pending_.reset();
  if (auto written = out_.write(control); !written) return written;
  return out_.write(frame);
}

Result<void> GifWriter::finish() {
  if (auto pending = write_pending_frame(); !pending) return pending;
  const uint8_t trailer = 0x3B;
  if (auto written = out_.write(std::span<const uint8_t>(&trailer, 1)); !written) return written;
  return out_.flush();
}

}  // namespace tessivo
