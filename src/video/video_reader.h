#pragma once
// Reading a video file back: the first video stream as 32-bit frames of the visible size,
// top-down, with the time of each sample. The reader asks for RGB32 frames; a source that
// cannot give them is asked for NV12, then I420, which the reader converts itself.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "base/error.h"
#include "video/sample_io.h"
#include "video/yuv.h"

namespace tessivo {

// MF_E_INVALIDMEDIATYPE: a type whose frames cannot be cut into visible rows.
inline constexpr int32_t kInvalidMediaType = static_cast<int32_t>(0xC00D36B4u);

struct VideoFrame {
  int64_t time = 0;
  uint32_t width = 0;  // the visible size when the frame was read
  uint32_t height = 0;
  std::vector<uint8_t> pixels;  // width x 4 x height bytes, rows packed top-down
};

// How the decoded frames lie in their buffers.
struct FrameGeometry {
  MediaName subtype = MediaName::Rgb32;
  uint32_t width = 0;         // visible
  uint32_t height = 0;        // visible
  uint32_t frame_height = 0;  // decoded, possibly padded below the visible rows
  int32_t stride = 0;         // bytes from row to row; negative for a bottom-up frame
  YuvCoefficients yuv;
};

// The geometry of a source's current type: the visible size is the minimum display aperture's
// when the type has one (taken from the top-left corner), else the frame size; the stride is
// the type's default stride, else 4 x frame width (1 x for the 4:2:0 formats). A visible side
// of 0, or a subtype that is not RGB32, NV12 or I420, is kInvalidMediaType.
Result<FrameGeometry> frame_geometry(const SourceFormat& format, const SampleSource& source);

// The visible rows of a decoded buffer into `out` (width x 4 x height bytes, all zero before):
// for a positive stride row r lies at |stride| x r, for a negative one at
// |stride| x (frame_height - 1 - r). A row that does not lie wholly inside the buffer stays zero.
// 4:2:0 frames are always top-down; their chroma follows the luma plane of frame_height rows.
void copy_visible_rows(std::span<const uint8_t> buffer, const FrameGeometry& geometry,
                       std::span<uint8_t> out);

class VideoReader {
 public:
  static Result<VideoReader> open(const std::filesystem::path& path);
  // The same on a source already opened (its first video stream selected).
  static Result<VideoReader> open_on(std::unique_ptr<SampleSource> source);

  VideoReader(VideoReader&&) noexcept = default;
  VideoReader& operator=(VideoReader&&) noexcept = default;

  uint32_t width() const { return geometry_.width; }
  uint32_t height() const { return geometry_.height; }
  uint32_t frame_height() const { return geometry_.frame_height; }
  int32_t stride() const { return geometry_.stride; }
  // The decoded format the source delivers: RGB32, or NV12 or I420 converted here.
  MediaName output() const { return geometry_.subtype; }

  // The next frame, nothing at the end of the stream, or the source's error.
  Result<std::optional<VideoFrame>> next_frame();

 private:
  explicit VideoReader(std::unique_ptr<SampleSource> source) : source_(std::move(source)) {}
  Result<void> read_format();

  std::unique_ptr<SampleSource> source_;
  FrameGeometry geometry_;
};

}  // namespace tessivo
