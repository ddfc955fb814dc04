#pragma once
// The colour texts of the settings ("#RRGGBB" or "#RRGGBBAA") and the colours they name.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tessivo {

// Four bytes red, green, blue, alpha; read as one little-endian word red is the low byte.
using Color = std::uint32_t;

constexpr Color rgba(std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                     std::uint8_t alpha = 255) {
  return Color{red} | Color{green} << 8 | Color{blue} << 16 | Color{alpha} << 24;
}
constexpr std::uint8_t red_of(Color c) { return static_cast<std::uint8_t>(c); }
constexpr std::uint8_t green_of(Color c) { return static_cast<std::uint8_t>(c >> 8); }
constexpr std::uint8_t blue_of(Color c) { return static_cast<std::uint8_t>(c >> 16); }
constexpr std::uint8_t alpha_of(Color c) { return static_cast<std::uint8_t>(c >> 24); }

// "#RRGGBB" (opaque) or "#RRGGBBAA", hexadecimal in either case, white space around it
// allowed; nothing for any other text.
std::optional<Color> parse_color(std::string_view text);

// The colours of the texts that parse_color accepts, in order; the others are left out.
std::vector<Color> parse_colors(std::span<const std::string> texts);

}  // namespace tessivo
