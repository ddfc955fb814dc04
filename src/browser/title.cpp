#include "browser/title.h"

#include <vector>

#include "base/utf.h"
#include "base/white_space.h"

namespace tessivo {

std::optional<std::string> browser_caption(std::string_view text) {
  constexpr std::size_t kLongest = 80;
  std::vector<char32_t> joined;
  bool blank_due = false;
  for (std::size_t pos = 0; pos < text.size();) {
    const char32_t c = next_code_point(text, pos);
    if (is_white_space(c)) {
      blank_due = !joined.empty();
      continue;
    }
    if (blank_due) joined.push_back(U' ');
    blank_due = false;
    joined.push_back(c);
  }
  if (joined.empty()) return std::nullopt;
  std::string caption;
  for (std::size_t i = 0; i < joined.size() && i < kLongest; ++i) append_utf8(caption, joined[i]);
  if (joined.size() > kLongest) caption += "…";
  return caption + " — Tessivo";
}

}  // namespace tessivo
