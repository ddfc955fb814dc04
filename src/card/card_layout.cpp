#include "card/card_layout.h"

#include <algorithm>
#include <cmath>

#include "geometry/place_beside.h"

namespace tessivo {
namespace {

int32_t scaled(double value, uint32_t dpi) {
  return static_cast<int32_t>(std::lround(value * static_cast<double>(dpi) / 96.0));
}

}  // namespace

CardSizes card_sizes(uint32_t dpi) {
  return {scaled(14, dpi),  scaled(26, dpi),  scaled(4, dpi),  scaled(8, dpi), scaled(560, dpi),
          scaled(240, dpi), scaled(480, dpi), scaled(15, dpi), scaled(12, dpi)};
}

int32_t widest_line_width(std::string_view text, const LineWidth& width_of) {
  int32_t widest = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    widest = std::max(widest, width_of(line));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return widest;
}

std::string card_text_with_crlf(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    if (text[i] == '\n') out += '\r';
    out += text[i];
  }
  return out;
}

CardLayout layout_card(std::string_view text, const CardPlace& place, const LineWidth& width_of,
                       const WrappedHeight& height_of) {
  const CardSizes z = card_sizes(place.dpi);
  const int32_t m = z.margin;
  const int32_t w0 = widest_line_width(text, width_of);
  const int32_t greatest =
      std::min(static_cast<int32_t>(place.work_area.width()) - 2 * z.edge_gap, z.greatest_width);
  const int32_t limit = std::min(
      static_cast<int32_t>(0.6 * static_cast<double>(place.work_area.height())), z.greatest_height);
  const auto width_for = [&](int32_t extra) {
    return std::min(greatest, std::max(z.least_width, w0 + 2 * m + extra));
  };

  int32_t width = width_for(0);
  int32_t height = height_of(text, std::max(1, width - 2 * m)) + z.pad + z.button_height + 2 * m;
  bool scroll_bar = false;
  if (height > limit) {
    const int32_t sb = place.scroll_bar_width;
    width = width_for(sb);
    height = height_of(text, std::max(1, width - 2 * m - sb)) + z.pad + z.button_height + 2 * m;
    scroll_bar = height > limit;
    height = std::min(height, limit);
  }
  const float scale = static_cast<float>(place.dpi) / 96.0f;
  const IntRect beside = place_beside(place.selection, width, height, scale, place.work_area);
  CardLayout out;
  out.card = {beside.left, beside.top, beside.left + width, beside.top + height};
  out.text_box = {m, m, width - m, m + height - z.button_height - 2 * m + m / 2};
  out.scroll_bar = scroll_bar;
  return out;
}

IntRect card_button_rect(int32_t width, int32_t height, int32_t text_width, uint32_t dpi) {
  const CardSizes z = card_sizes(dpi);
  return {width - z.margin - text_width, height - z.button_height, width - z.margin,
          height - z.margin / 2};
}

}  // namespace tessivo
