#include "clipboard/clipboard_blocks.h"

#include <cstring>
#include <limits>

#include "base/utf.h"

namespace tessivo {
namespace {

void put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(uint8_t(v >> shift));
}

void put_units(std::vector<uint8_t>& out, std::u16string_view units) {
  for (char16_t unit : units) put16(out, unit);
}

}  // namespace

Result<std::vector<uint8_t>> dib_block(const Image& image) {
  if (image.is_empty()) return fail("The image to copy is empty");
  if (!image.is_consistent()) return fail("The image's pixels do not match its size");
  constexpr uint32_t max_side = std::numeric_limits<int32_t>::max();
  if (image.width > max_side || image.height > max_side ||
      image.byte_size() > std::numeric_limits<uint32_t>::max()) {
    return fail("The image is too large to copy");
  }
  std::vector<uint8_t> out;
  out.reserve(dib_header_size + image.byte_size());
  put32(out, dib_header_size);
  put32(out, image.width);
  put32(out, image.height);  // positive: bottom-up rows
  put16(out, 1);             // planes
  put16(out, 32);            // bits a pixel
  put32(out, 0);             // BI_RGB
  put32(out, static_cast<uint32_t>(image.byte_size()));
  put32(out, 0);  // biXPelsPerMeter
  put32(out, 0);  // biYPelsPerMeter
  put32(out, 0);  // biClrUsed
  put32(out, 0);  // biClrImportant
  const std::size_t row = std::size_t{image.width} * 4;
  out.resize(dib_header_size + image.byte_size());
  uint8_t* dst = out.data() + dib_header_size;
  for (uint32_t y = image.height; y-- > 0; dst += row) {
    std::memcpy(dst, image.pixels.data() + y * row, row);
  }
  return out;
}

std::vector<uint8_t> unicode_text_block(std::string_view utf8) {
  const std::u16string units = to_utf16(utf8);
  std::vector<uint8_t> out;
  out.reserve(units.size() * 2 + 2);
  for (char16_t unit : units) {
    if (unit == u'\n') put16(out, u'\r');
    put16(out, unit);
  }
  put16(out, 0);
  return out;
}

std::vector<uint8_t> file_drop_block(std::u16string_view path) {
  std::vector<uint8_t> out;
  out.reserve(drop_header_size + path.size() * 2 + 4);
  put32(out, drop_header_size);  // pFiles: the list follows the header
  put32(out, 0);                 // pt.x
  put32(out, 0);                 // pt.y
  put32(out, 0);                 // fNC
  put32(out, 1);                 // fWide
  put_units(out, path);
  put16(out, 0);
  put16(out, 0);
  return out;
}

}  // namespace tessivo
