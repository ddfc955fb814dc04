#pragma once
// The Unicode normalisation forms, character by character with how each output character
// stands to the input, so that offsets can be carried back to the text as it was given.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tessivo::tokenizer {

enum class NormalForm : std::uint8_t { Nfc, Nfd, Nfkc, Nfkd };

struct NormalizedChar {
  char32_t c;
  // 0: stands for the next input character; +1: inserted after the previous one (a later
  // part of a decomposition); -k: stands for the next input character and absorbs the k
  // after it (a composition).
  int change;
};

// `text` must be UTF-8.
std::vector<NormalizedChar> normalize_chars(std::string_view text, NormalForm form);
std::string normalize(std::string_view text, NormalForm form);
// False when `text` is certainly its own normal form (no character that any form touches).
bool may_normalize(std::string_view text, NormalForm form);

// The character in lower case: Unicode's simple mapping, and U+0130 as "i" with a dot above.
void append_lower_case(char32_t c, std::u32string& out);
bool is_nonspacing_mark(char32_t c);
// Controls, format characters, surrogates and private use (not unassigned code points).
bool is_control_or_format(char32_t c);

}  // namespace tessivo::tokenizer
