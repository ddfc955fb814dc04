#include "ocr/latin.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "base/utf.h"

namespace tessivo {
namespace {

struct AlphabeticRange {
  char32_t first;
  char32_t last;
};

#include "ocr/alphabetic_table.inc"

bool is_ascii_letter(char32_t c) { return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z'); }

}  // namespace

bool is_alphabetic(char32_t code_point) {
  // The first range that ends at or after the code point holds it, if any does.
  const auto* end = std::end(alphabetic_ranges);
  const auto* found =
      std::lower_bound(std::begin(alphabetic_ranges), end, code_point,
                       [](const AlphabeticRange& r, char32_t c) { return r.last < c; });
  return found != end && found->first <= code_point;
}

bool is_mostly_latin(std::string_view utf8) {
  int64_t latin = 0;
  int64_t other = 0;
  for (std::size_t pos = 0; pos < utf8.size();) {
    const char32_t c = next_code_point(utf8, pos);
    if (is_ascii_letter(c) || (c >= 0xC0 && c <= 0x24F && is_alphabetic(c))) {
      ++latin;
    } else if (c > 0xA9 && is_alphabetic(c)) {
      ++other;
    }
  }
  return latin > other;
}

}  // namespace tessivo
