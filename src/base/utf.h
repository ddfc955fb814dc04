#pragma once
// The one pair of conversions between the UTF-8 texts used inside the program and the
// UTF-16 units of Windows. Broken input becomes U+FFFD; nothing here throws.

#include <cstddef>
#include <string>
#include <string_view>

namespace tessivo {

std::u16string to_utf16(std::string_view utf8);
std::string to_utf8(std::u16string_view utf16);

// Decodes the code point at `pos` and moves `pos` past it. An ill-formed sequence gives
// U+FFFD and moves past its maximal subpart (one to three bytes), as Unicode recommends.
char32_t next_code_point(std::string_view utf8, std::size_t& pos);

void append_utf8(std::string& out, char32_t code_point);

// The number of code points, an ill-formed sequence counting as its U+FFFD.
std::size_t count_code_points(std::string_view utf8);

// True when `pos` is the start of a character (or the end of the text).
bool is_char_boundary(std::string_view utf8, std::size_t pos);

}  // namespace tessivo
