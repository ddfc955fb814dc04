#pragma once
// What text recognition gives: lines in reading order, each with its words and their places
// in the recognised picture.

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "base/rect.h"

namespace tessivo {

struct OcrWord {
  std::string text;  // UTF-8
  // In pixels of the recognised picture: the recogniser's box scaled back, left and top
  // rounded down, right and bottom rounded up.
  IntRect rect;
};

struct OcrLine {
  std::string text;  // UTF-8, words separated as the recogniser separates them
  std::vector<OcrWord> words;
  // The union of the words' scaled boxes before rounding; a line without words keeps these,
  // which no point lies inside.
  float left = std::numeric_limits<float>::max();
  float top = std::numeric_limits<float>::max();
  float right = -std::numeric_limits<float>::max();
  float bottom = -std::numeric_limits<float>::max();
};

// The reading in the chosen language and, when that language is not written in Latin script
// and an English recogniser exists, an English reading of the same picture.
struct OcrReadings {
  std::vector<OcrLine> main;
  std::optional<std::vector<OcrLine>> latin;
};

}  // namespace tessivo
