#include "video/yuv.h"

#include <cmath>

namespace tessivo {
namespace {

int32_t fixed(double value) { return static_cast<int32_t>(std::lround(value * 65536.0)); }

uint8_t clamp_byte(int32_t value) {
  return static_cast<uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
}

}  // namespace

YuvCoefficients yuv_coefficients(std::optional<uint32_t> matrix, std::optional<uint32_t> range) {
  double kr = 0.299, kb = 0.114;  // BT.601
  if (matrix == 1u) kr = 0.2126, kb = 0.0722;
  if (matrix == 3u) kr = 0.212, kb = 0.087;
  if (matrix == 4u) kr = 0.2627, kb = 0.0593;
  const double kg = 1.0 - kr - kb;
  const bool full = range == 1u;
  const double luma = full ? 1.0 : 255.0 / 219.0;
  const double chroma = full ? 1.0 : 255.0 / 224.0;
  YuvCoefficients k;
  k.y_offset = full ? 0 : 16;
  k.y_scale = fixed(luma);
  k.v_red = fixed(2.0 * (1.0 - kr) * chroma);
  k.u_green = fixed(2.0 * kb * (1.0 - kb) / kg * chroma);
  k.v_green = fixed(2.0 * kr * (1.0 - kr) / kg * chroma);
  k.u_blue = fixed(2.0 * (1.0 - kb) * chroma);
  return k;
}

void yuv_row_to_bgra(const uint8_t* y, const uint8_t* u, const uint8_t* v, std::size_t step,
                     uint32_t width, const YuvCoefficients& k, uint8_t* out) {
  constexpr int32_t half = 1 << 15;
  for (uint32_t x = 0; x < width; ++x) {
    const std::size_t c = std::size_t{x / 2} * step;
    const int32_t luma = k.y_scale * (int32_t{y[x]} - k.y_offset) + half;
    const int32_t cb = int32_t{u[c]} - 128;
    const int32_t cr = int32_t{v[c]} - 128;
    out[0] = clamp_byte((luma + k.u_blue * cb) >> 16);
    out[1] = clamp_byte((luma - k.u_green * cb - k.v_green * cr) >> 16);
    out[2] = clamp_byte((luma + k.v_red * cr) >> 16);
    out[3] = 255;
    out += 4;
  }
}

}  // namespace tessivo
