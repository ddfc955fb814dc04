#pragma once
// The answer card's geometry: its sizes at a DPI, how its text is split and given line ends,
// and where the card, its text box and its button go. Measuring is the caller's: one callback
// gives a line's width on one line, another the height of a text wrapped within a width.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "base/rect.h"

namespace tessivo {

// The sizes at 96 dpi times dpi / 96, rounded half away from zero.
struct CardSizes {
  int32_t margin = 0;         // around the text; the button's distance from the right edge
  int32_t button_height = 0;  // the row of the button
  int32_t pad = 0;            // between the text and the button
  int32_t edge_gap = 0;       // kept from the work area's edges
  int32_t greatest_width = 0;
  int32_t least_width = 0;
  int32_t greatest_height = 0;  // before the work area's own limit
  int32_t text_font = 0;        // character heights
  int32_t button_font = 0;
};
CardSizes card_sizes(uint32_t dpi);

using LineWidth = std::function<int32_t(std::string_view line)>;
using WrappedHeight = std::function<int32_t(std::string_view text, int32_t width)>;

// The greatest width of the text's lines (split at line feeds, a carriage return before one
// dropped); 0 for an empty text.
int32_t widest_line_width(std::string_view text, const LineWidth& width_of);

// Every line ending as CR LF exactly once: CR LF and a lone LF alike.
std::string card_text_with_crlf(std::string_view text);

struct CardLayout {
  IntRect card;      // screen pixels
  IntRect text_box;  // in the card's client area
  bool scroll_bar = false;
};

struct CardPlace {
  uint32_t dpi = 96;
  IntRect selection;
  IntRect work_area;
  int32_t scroll_bar_width = 0;  // a vertical scroll bar's at that DPI
};

// The card sized for its text within the work area's limits (a scroll bar when it would be
// taller), beside the selection.
CardLayout layout_card(std::string_view text, const CardPlace& place, const LineWidth& width_of,
                       const WrappedHeight& height_of);

// The button's rectangle in a client area of `width` x `height` for a text extent of `text_width`
// (it has no face: it is its text).
IntRect card_button_rect(int32_t width, int32_t height, int32_t text_width, uint32_t dpi);

}  // namespace tessivo
