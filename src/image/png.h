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
// (ties go to the lower filter number); the data is deflated at the fastest setting and
// stored uncompressed when deflating would not make it smaller. Pictures of 512 rows or more
// are filtered on several threads at once (up to one a core, at most eight), joined before
// the call returns.
//
// Fails with a message when the image is empty, larger than PNG allows (2^31 - 1 a side),
// its pixel buffer does not match its size, or memory runs out. Safe to call on any thread.
Result<std::vector<uint8_t>> encode_png(const Image& image);

}  // namespace tessivo
