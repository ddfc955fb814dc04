#pragma once
// An animated GIF89a that loops forever, written frame by frame. Each frame is drawn as the
// smallest rectangle that holds its changes against what the GIF shows so far (a byte of blue,
// green or red differing by more than 8), its unchanged pixels transparent (index 255), its
// changed ones quantised by a median cut to at most 255 colours. One encoded frame is kept
// back: frames without change only lengthen it.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "base/error.h"
#include "base/rect.h"
#include "gif/byte_output.h"
#include "gif/median_cut.h"

namespace tessivo {

// The GIF's size for a source: at most 1000 wide, the height in proportion (1 to 65535).
struct GifSize {
  uint32_t width = 0;
  uint32_t height = 0;
};
GifSize gif_size(uint32_t source_width, uint32_t source_height);

class GifWriter {
 public:
  // Pictures are width x height x 4 bytes (blue, green, red, ignored), rows top-down.
  GifWriter(BufferedOutput& out, uint32_t width, uint32_t height);

  // "GIF89a", the logical screen (no global colour table) and the loop extension: 32 bytes.
  Result<void> write_header();
  // Adds a picture shown for `delay` hundredths of a second (a negative delay counts as 0).
  Result<void> write_frame(std::span<const uint8_t> picture, int64_t delay);
  // Writes the frame kept back, if any, with its graphic control extension.
  Result<void> write_pending_frame();
  // The frame kept back, the trailer 0x3B, and the buffer flushed.
  Result<void> finish();

 private:
  // The rectangle of pixels that differ from the reference; empty when none does.
  IntRect changed_rect(std::span<const uint8_t> picture) const;
  // The rectangle's image descriptor, colour table and data; updates the reference.
  std::vector<uint8_t> encode(std::span<const uint8_t> picture, const IntRect& rect, bool all);

  BufferedOutput& out_;
  uint32_t width_;
  uint32_t height_;
  std::vector<uint8_t> reference_;
  std::optional<std::vector<uint8_t>> pending_;
  int32_t pending_delay_ = 0;
  Histogram histogram_;
  std::vector<uint8_t> changed_;  // 1 per changed pixel of the rectangle
  std::vector<uint8_t> indices_;
};

}  // namespace tessivo
