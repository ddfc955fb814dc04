#pragma once
// PNG encoding of an Image in memory: what is saved to disk, uploaded with a query and written
// by the masking diagnostics.

#include <cstdint>
#include <vector>

#include "base/error.h"
#include "image/image.h"

namespace tessivo {

// The bytes of a PNG file of `image`: truecolour RGB, 8 bits a channel, not interlaced, with
// no ancillary chunks (signature, IHDR, IDAT, IEND only). The alpha is dropped. Each row takes
// the filter whose filtered bytes, read as signed, have the smallest sum of absolute values
// (ties go to the lower filter number); the data is deflated at one of libdeflate's two fastest
// settings, stored uncompressed where deflating would not make it smaller. Pictures of 512 rows or
// more are cut into bands of rows (png_band_count) that are filtered and compressed on up to one
// thread a core at once, joined into the one zlib stream before the call returns.
//
// Fails with a message when the image is empty, larger than PNG allows (2^31 - 1 a side),
// its pixel buffer does not match its size, or memory runs out. Safe to call on any thread.
Result<std::vector<uint8_t>> encode_png(const Image& image);

// How many bands encode_png cuts a picture of this size into: 1 (no thread started) under 512
// rows or where a band would hold fewer than 32 rows or 256 KiB of image data, else up to four
// a core.
uint32_t png_band_count(uint32_t width, uint32_t height);

// encode_png with the rows cut into `bands` bands (at most one a row) instead, still on no more
// threads than there are cores: a file of the same pixels whatever the count.
Result<std::vector<uint8_t>> encode_png_in_bands(const Image& image, uint32_t bands);

}  // namespace tessivo
