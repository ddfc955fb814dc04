#pragma once
// The searchable text of one reading, in which every recognised word knows its bytes and
// its rectangle.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "ocr/ocr_types.h"

namespace tessivo {

struct WordSpan {
  uint64_t start = 0;  // byte offsets into MaskText::text, end exclusive
  uint64_t end = 0;
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  uint64_t line = 0;  // index of the word's line in the reading

  friend bool operator==(const WordSpan&, const WordSpan&) = default;
};

struct MaskText {
  // The line texts joined with "\n"; a word missing from its line's text is appended to
  // that line after a blank.
  std::string text;
  std::vector<WordSpan> words;  // line order, then word order
};

MaskText join_ocr_words(std::span<const OcrLine> lines);

}  // namespace tessivo
