#include "tray/icon_pixels.h"

#include "draw/program_icon.h"

#include <algorithm>
#include <cmath>

namespace tessivo {
std::optional<IconPixels> program_icon_pixels(std::int32_t size) {
  auto pixmap = draw_program_icon(size);
  if (!pixmap) return std::nullopt;
  return IconPixels{size, std::vector<std::uint8_t>(pixmap->data(),
                                                    pixmap->data() + pixmap->size_bytes())};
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
