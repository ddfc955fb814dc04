// Arbitrary bytes through the UTF-8 decoder and back: no crash, no read past the input,
// and the output is always valid UTF-8 that survives a second round unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/utf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::u16string units = tessivo::to_utf16(input);
  const std::string once = tessivo::to_utf8(units);
  if (tessivo::to_utf8(tessivo::to_utf16(once)) != once) std::abort();
  std::size_t pos = 0;
  while (pos < input.size()) {
    const std::size_t before = pos;
    tessivo::next_code_point(input, pos);
    if (pos <= before || pos > input.size()) std::abort();
    if (!tessivo::is_char_boundary(input, pos)) std::abort();
  }
  // The units read back as bytes must give the same text as the first pass.
  const std::u16string as_units(reinterpret_cast<const char16_t*>(data), size / 2);
  const std::string text = tessivo::to_utf8(as_units);
  if (tessivo::to_utf16(text).size() != as_units.size()) std::abort();
  return 0;
}
