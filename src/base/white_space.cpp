#include "base/white_space.h"

#include "base/utf.h"

namespace tessivo {

bool is_white_space(char32_t c) {
  if (c >= 0x09 && c <= 0x0D) return true;
  if (c >= 0x2000 && c <= 0x200A) return true;
  switch (c) {
    case 0x20:
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
      return true;
    default:
      return false;
  }
}

std::string_view trim_white_space(std::string_view utf8) {
  std::size_t begin = utf8.size();
  std::size_t end = 0;
  for (std::size_t pos = 0; pos < utf8.size();) {
    const std::size_t start = pos;
    const char32_t c = next_code_point(utf8, pos);
    // A decoded U+FFFD may stand for broken bytes, which are never white space either.
    if (!is_white_space(c)) {
      if (begin == utf8.size()) begin = start;
      end = pos;
    }
  }
  return begin < end ? utf8.substr(begin, end - begin) : std::string_view{};
}

}  // namespace tessivo
