#include "mask/mask_text.h"

#include "base/utf.h"

namespace tessivo {
namespace {

// The first occurrence at or after `from` that starts and ends on character boundaries.
// With valid UTF-8 that is simply the first occurrence; broken text may offer one that cuts
// a character, which would make a span no search result can line up with.
std::size_t find_word(std::string_view text, std::string_view word, std::size_t from) {
  for (std::size_t at = text.find(word, from); at != std::string_view::npos;
       at = text.find(word, at + 1)) {
    if (is_char_boundary(text, at) && is_char_boundary(text, at + word.size())) return at;
  }
  return std::string_view::npos;
}

}  // namespace

MaskText join_ocr_words(std::span<const OcrLine> lines) {
  MaskText out;
  for (std::size_t j = 0; j < lines.size(); ++j) {
    if (j > 0) out.text.push_back('\n');
    std::size_t search = out.text.size();
    out.text.append(lines[j].text);
    for (const OcrWord& word : lines[j].words) {
      std::size_t start = find_word(out.text, word.text, search);
      if (start == std::string::npos) {
        out.text.push_back(' ');
        start = out.text.size();
        out.text.append(word.text);
      }
      const std::size_t end = start + word.text.size();
      out.words.push_back(
          {start, end, word.rect.left, word.rect.top, word.rect.right, word.rect.bottom, j});
      search = end;
    }
  }
  return out;
}

}  // namespace tessivo
