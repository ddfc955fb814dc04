#pragma once
// Frames to encode and places to encode them to, for the GIF tests.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "gif/byte_output.h"
#include "gif/gif_export.h"
#include "video/video_reader.h"

namespace tessivo::test {

class MemoryOutput : public ByteOutput {
 public:
  Result<void> write(std::span<const uint8_t> bytes) override {
    if (fail_after && bytes_.size() + bytes.size() > *fail_after) {
      return std::unexpected(Error::os(112, "There is not enough space on the disk."));
    }
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    ++writes;
    return {};
  }
  const std::vector<uint8_t>& bytes() const { return bytes_; }
  std::optional<std::size_t> fail_after;
  std::size_t writes = 0;

 private:
  std::vector<uint8_t> bytes_;
};

class FrameList : public GifFrameSource {
 public:
  std::vector<VideoFrame> frames;
  std::size_t reads = 0;
  bool fail_at_end = false;

  Result<const VideoFrame*> next_frame() override {
    ++reads;
    if (next_ < frames.size()) return &frames[next_++];
    if (fail_at_end)
      return std::unexpected(Error::platform(static_cast<int32_t>(0x80004005u), "Read failed"));
    return nullptr;
  }

 private:
  std::size_t next_ = 0;
};

// A frame of one colour (blue, green, red).
inline VideoFrame solid_frame(int64_t time, uint32_t width, uint32_t height, uint8_t b, uint8_t g,
                              uint8_t r) {
  VideoFrame frame{time, width, height, std::vector<uint8_t>(std::size_t{width} * height * 4)};
  for (std::size_t i = 0; i < frame.pixels.size(); i += 4) {
    frame.pixels[i] = b, frame.pixels[i + 1] = g, frame.pixels[i + 2] = r,
    frame.pixels[i + 3] = 255;
  }
  return frame;
}

inline void set_pixel(VideoFrame& frame, uint32_t x, uint32_t y, uint8_t b, uint8_t g, uint8_t r) {
  uint8_t* p = &frame.pixels[(std::size_t{y} * frame.width + x) * 4];
  p[0] = b, p[1] = g, p[2] = r;
}

// Test colour k (blue, green, red) for k < 4096: each in a histogram cell of its own, so that
// a cell's mean is the colour itself, and any two differ by 16 or more in some channel, so
// that a change from one to another always counts.
inline std::array<uint8_t, 3> test_color(uint32_t k) {
  const uint32_t t = k * 7 % 4096;
  return {static_cast<uint8_t>((t & 15) * 16 + 4), static_cast<uint8_t>(((t >> 4) & 15) * 16 + 4),
          static_cast<uint8_t>((t >> 8) * 16 + 4)};
}

}  // namespace tessivo::test
