#pragma once
// The bytes of the three clipboard formats the program writes, built apart from the clipboard
// calls so that they can be checked byte for byte. All fields are little-endian.

#include <cstdint>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "image/image.h"

namespace tessivo {

// Sizes of the headers that open the CF_DIB and CF_HDROP blocks.
inline constexpr std::size_t dib_header_size = 40;   // BITMAPINFOHEADER
inline constexpr std::size_t drop_header_size = 20;  // DROPFILES

// CF_DIB: a BITMAPINFOHEADER (size 40, the image's width, a positive height for bottom-up
// rows, 1 plane, 32 bits, BI_RGB, biSizeImage = width x height x 4, all else 0), then the
// image's rows from the last to the first in its own byte order (blue, green, red, alpha).
// Fails for an empty image, one whose pixels do not match its size, or one too large for the
// header's fields.
Result<std::vector<uint8_t>> dib_block(const Image& image);

// CF_UNICODETEXT: the UTF-8 text as UTF-16 with every line feed turned into CR LF (a CR
// already before it stays, so CR LF becomes CR CR LF) and one terminating NUL unit.
std::vector<uint8_t> unicode_text_block(std::string_view utf8);

// CF_HDROP: a DROPFILES header (pFiles 20, pt (0, 0), fNC 0, fWide 1), the path's UTF-16
// units, then two NUL units: the one that ends the path and the empty entry that ends the list.
std::vector<uint8_t> file_drop_block(std::u16string_view path);

}  // namespace tessivo
