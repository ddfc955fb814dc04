#pragma once
// Decoded 4:2:0 frames (NV12: a luma plane and one plane of interleaved U and V; I420: a luma
// plane, then U, then V) turned into 32-bit pixels, for readers that cannot give RGB32 frames.

#include <cstddef>
#include <cstdint>
#include <optional>

namespace tessivo {

// The conversion in 16.16 fixed point: R = (y_scale (Y - y_offset) + v_red (V - 128)) >> 16,
// G = (... - u_green (U - 128) - v_green (V - 128)) >> 16, B = (... + u_blue (U - 128)) >> 16.
struct YuvCoefficients {
  int32_t y_offset = 16;
  int32_t y_scale = 0;
  int32_t v_red = 0;
  int32_t u_green = 0;
  int32_t v_green = 0;
  int32_t u_blue = 0;
};

// From the type's transfer matrix (1 BT.709, 2 BT.601, 3 SMPTE 240M, 4 BT.2020; anything else
// or none: BT.601) and its nominal range (1: 0..255; anything else or none: 16..235).
YuvCoefficients yuv_coefficients(std::optional<uint32_t> matrix, std::optional<uint32_t> range);

// One row of `width` pixels: luma bytes at y[x], chroma of pixel x at u[(x / 2) x step] and
// v[(x / 2) x step] (step 2 for NV12's interleaved plane, 1 for I420). The fourth byte is 255.
void yuv_row_to_bgra(const uint8_t* y, const uint8_t* u, const uint8_t* v, std::size_t step,
                     uint32_t width, const YuvCoefficients& k, uint8_t* out);

}  // namespace tessivo
