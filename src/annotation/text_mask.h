#pragma once
// A label's text as grey-scale coverage, as the platform's text renderer gives it to the text
// tool, with the caret's place in it.

#include <cstdint>
#include <vector>

namespace tessivo {

// 0 where there is no text, 255 where the glyphs are opaque.
struct TextMask {
  std::vector<uint8_t> coverage;  // one byte a pixel, rows top-down, `width` bytes a row
  int32_t width = 0;              // the widest line (at least 1) plus twice the margin
  int32_t height = 0;             // line_height x number of lines plus twice the margin
  int32_t caret_x = 0;            // the caret's left edge
  int32_t caret_y = 0;            // the top of the caret's line
  int32_t line_height = 0;        // the height of "A" in the font, at least 1
};

}  // namespace tessivo
