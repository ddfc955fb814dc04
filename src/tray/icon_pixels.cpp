#include "tray/icon_pixels.h"

#include <algorithm>
#include <cmath>

namespace tessivo {
namespace {

// TEMPORARY until the rasteriser's program icon is wired in here: a plain accent-coloured
// rounded square (0.5 to 15.5 units of 16, radius 3.5 units), 4 x 4 samples a pixel, no
// corner brackets.
IconPixels temporary_rounded_square(std::int32_t size) {
  constexpr std::uint8_t kBlue = 235, kGreen = 111, kRed = 47;
  const double unit = size / 16.0;
  const double low = 0.5 * unit, high = 15.5 * unit, radius = 3.5 * unit;
  IconPixels icon{size, std::vector<std::uint8_t>(static_cast<std::size_t>(size) * size * 4, 0)};
  for (std::int32_t y = 0; y < size; ++y) {
    for (std::int32_t x = 0; x < size; ++x) {
      int inside = 0;
      for (int sy = 0; sy < 4; ++sy) {
        for (int sx = 0; sx < 4; ++sx) {
          const double px = x + (sx + 0.5) / 4, py = y + (sy + 0.5) / 4;
          if (px < low || px > high || py < low || py > high) continue;
          const double dx = std::max({low + radius - px, px - (high - radius), 0.0});
          const double dy = std::max({low + radius - py, py - (high - radius), 0.0});
          if (dx * dx + dy * dy <= radius * radius) ++inside;
        }
      }
      const auto alpha = static_cast<std::uint8_t>(inside * 255 / 16);
      std::uint8_t* p = &icon.bgra[(static_cast<std::size_t>(y) * size + x) * 4];
      p[0] = static_cast<std::uint8_t>(kBlue * alpha / 255);
      p[1] = static_cast<std::uint8_t>(kGreen * alpha / 255);
      p[2] = static_cast<std::uint8_t>(kRed * alpha / 255);
      p[3] = alpha;
    }
  }
  return icon;
}

}  // namespace

std::optional<IconPixels> program_icon_pixels(std::int32_t size) {
  if (size <= 0) return std::nullopt;
  return temporary_rounded_square(size);
}

std::vector<std::uint8_t> unpremultiply(std::span<const std::uint8_t> bgra) {
  std::vector<std::uint8_t> out(bgra.begin(), bgra.end());
  for (std::size_t i = 0; i + 3 < out.size(); i += 4) {
    const std::uint8_t alpha = out[i + 3];
    if (alpha == 255) continue;
    if (alpha == 0) {
      std::fill_n(&out[i], 4, std::uint8_t{0});
      continue;
    }
    const float factor = static_cast<float>(alpha) / 255.0f;
    for (std::size_t c = 0; c < 3; ++c) {
      const float value = static_cast<float>(out[i + c]) / factor + 0.5f;
      out[i + c] = static_cast<std::uint8_t>(std::clamp(value, 0.0f, 255.0f));
    }
  }
  return out;
}

}  // namespace tessivo
