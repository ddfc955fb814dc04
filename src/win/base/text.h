#pragma once
// UTF-8 texts at the edge of Win32 calls, through the one conversion pair of base/utf.h.

#include <string>
#include <string_view>

#include "base/utf.h"

namespace tessivo::win {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows wide characters are UTF-16 units");

inline std::wstring wide(std::string_view utf8) {
  const std::u16string units = to_utf16(utf8);
  return std::wstring(units.begin(), units.end());
}

inline std::string narrow(std::wstring_view units) {
  return to_utf8(std::u16string_view(reinterpret_cast<const char16_t*>(units.data()), units.size()));
}

}  // namespace tessivo::win
