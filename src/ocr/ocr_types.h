#pragma once
// One reading of text recognition: lines in reading order, each with its words.

#include <string>
#include <vector>

#include "base/rect.h"

namespace tessivo {

struct OcrWord {
  std::string text;  // UTF-8
  // In pixels of the recognised picture: left and top rounded down, right and bottom
  // rounded up, clamped to the picture.
  IntRect rect;
};

struct OcrLine {
  std::string text;  // UTF-8
  std::vector<OcrWord> words;
};

}  // namespace tessivo
