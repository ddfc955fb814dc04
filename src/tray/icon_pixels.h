#pragma once
// The program icon's pixels on their way to a Windows icon.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tessivo {

// A square of premultiplied pixels, 4 bytes each (blue, green, red, alpha), rows top-down.
struct IconPixels {
  std::int32_t size = 0;
  std::vector<std::uint8_t> bgra;
};

// The program icon at `size` x `size`; none when it cannot be drawn (size 0).
std::optional<IconPixels> program_icon_pixels(std::int32_t size);

// Straight (not premultiplied) alpha, as icons want it: opaque pixels stay, transparent
// ones become all zero, the others get c / (alpha / 255) + 0.5, clamped and truncated.
std::vector<std::uint8_t> unpremultiply(std::span<const std::uint8_t> bgra);

}  // namespace tessivo
