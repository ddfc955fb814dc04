#include "hotkey/key_label.h"

#include "base/utf.h"
#include "hotkey/upper_case.h"

namespace tessivo {

std::optional<std::size_t> layout_for_language(std::span<const std::optional<std::string>> names,
                                               Language language) {
  if (names.empty()) return std::nullopt;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] && language_from_tag(*names[i]) == language) return i;
  }
  return 0;
}

std::optional<std::string> key_label(std::uint32_t vk, std::uint32_t character) {
  const char32_t c = character & 0x7FFFFFFFu;
  const bool scalar = c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
  if (vk == 0 || !scalar || c < 32 || (c >= 127 && c <= 159)) return std::nullopt;
  if (c == U'`') return "~";
  std::string label;
  for (const char32_t u : upper_case(c)) append_utf8(label, u);
  return label;
}

}  // namespace tessivo
