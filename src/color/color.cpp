#include "color/color.h"

#include "base/white_space.h"

namespace tessivo {
namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::uint8_t> hex_byte(std::string_view two) {
  const int high = hex_digit(two[0]);
  const int low = hex_digit(two[1]);
  if (high < 0 || low < 0) return std::nullopt;
  return static_cast<std::uint8_t>(high * 16 + low);
}

}  // namespace

std::optional<Color> parse_color(std::string_view text) {
  const std::string_view t = trim_white_space(text);
  if ((t.size() != 7 && t.size() != 9) || t[0] != '#') return std::nullopt;
  std::uint8_t bytes[4] = {0, 0, 0, 255};
  for (std::size_t i = 0; 1 + 2 * i < t.size(); ++i) {
    const auto byte = hex_byte(t.substr(1 + 2 * i, 2));
    if (!byte) return std::nullopt;
    bytes[i] = *byte;
  }
  return rgba(bytes[0], bytes[1], bytes[2], bytes[3]);
}

std::vector<Color> parse_colors(std::span<const std::string> texts) {
  std::vector<Color> colors;
  for (const std::string& text : texts) {
    if (const auto color = parse_color(text)) colors.push_back(*color);
  }
  return colors;
}

}  // namespace tessivo
