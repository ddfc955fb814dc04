#include "shell/wide_text.h"

#include <cstddef>

namespace tessivo {
namespace {

bool is_high(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool is_low(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Length of the well-formed sequence at `i` (1 or 2), or 0 for an unpaired surrogate.
std::size_t sequence_at(std::u16string_view units, std::size_t i) {
  const char16_t u = units[i];
  if (is_high(u)) return i + 1 < units.size() && is_low(units[i + 1]) ? 2 : 0;
  return is_low(u) ? 0 : 1;
}

}  // namespace

bool is_well_formed_utf16(std::u16string_view units) {
  for (std::size_t i = 0; i < units.size();) {
    const std::size_t n = sequence_at(units, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

std::u16string replace_unpaired_surrogates(std::u16string_view units) {
  std::u16string out;
  out.reserve(units.size());
  for (std::size_t i = 0; i < units.size();) {
    const std::size_t n = sequence_at(units, i);
    if (n == 0) {
      out.push_back(u'\uFFFD');
      ++i;
    } else {
      out.append(units.substr(i, n));
      i += n;
    }
  }
  return out;
}

}  // namespace tessivo
