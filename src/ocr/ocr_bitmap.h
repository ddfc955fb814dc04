#pragma once
// The picture at the size the recogniser handles best: shrunk by a whole factor when a side
// exceeds the recogniser's limit, doubled when both sides fit twice into it.

#include <cstdint>

#include "image/image.h"

namespace tessivo {

// The recogniser's limit when it cannot be asked for one.
inline constexpr uint32_t kDefaultOcrMaxDimension = 2600;

struct OcrScale {
  enum class Kind : uint8_t { Same, Shrink, Double };
  Kind kind = Kind::Same;
  uint32_t shrink = 1;  // the whole factor k of a shrink
  uint32_t width = 0;   // the bitmap's size
  uint32_t height = 0;
  float factor = 1;  // bitmap pixels times this are picture pixels
};

// How a picture of that size is handed to a recogniser with that limit (a limit of 0 is taken
// as the default). A shrink never makes a side smaller than one pixel.
OcrScale ocr_scale(uint32_t width, uint32_t height, uint32_t max_dimension);

// Every k-th pixel of every k-th row from the top-left one, as (w div k) x (h div k) pixels
// (at least 1 x 1): nearest samples, no averaging.
Image shrink_picture(const Image& picture, uint32_t k);

// The picture at twice its width and height, each channel (alpha too) filtered bilinearly
// between the four nearest source pixels, the source position of a bitmap pixel x being
// (x + 0.5) / 2 - 0.5, raised to 0 and the neighbours held inside the picture.
Image double_picture(const Image& picture);

}  // namespace tessivo
