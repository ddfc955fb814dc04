#pragma once
// The seam under the video writer and reader: a sample sink (streams in, timed samples in, a
// file out) and a sample source (a file in, timed samples of its first video stream out). The
// writer, the reader and the remux run their steps over these, so the same steps run over the
// platform's sink writer and source reader and over the tests' stand-in.
//
// Each program links exactly one implementation, chosen by one small file of its own (never
// a library's): it defines open_sample_sink and open_sample_source.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>

#include "base/error.h"
#include "video/media_formats.h"

namespace tessivo {

// The compressed type of a source's stream, for a sink that passes its samples through.
class NativeFormat {
 public:
  virtual ~NativeFormat() = default;
};

// One sample read from a source. Its bytes stay valid while the sample lives.
class SourceSample {
 public:
  virtual ~SourceSample() = default;
  // The sample's own time stamp.
  virtual Result<int64_t> time() = 0;
  // The sample as one contiguous buffer, as long as its current length.
  virtual Result<std::span<const uint8_t>> bytes() = 0;
};

// The reader's flags.
inline constexpr uint32_t kEndOfStream = 0x2;
inline constexpr uint32_t kMediaTypeChanged = 0x20;

struct SourceRead {
  uint32_t flags = 0;
  int64_t time = 0;                      // the time stamp the read reports
  std::unique_ptr<SourceSample> sample;  // none: a gap or a stream tick
};

// What the current type of the first video stream says of its frames.
struct SourceFormat {
  MediaName subtype = MediaName::Other;
  uint32_t frame_width = 0;
  uint32_t frame_height = 0;
  std::optional<int32_t> default_stride;
  // The minimum display aperture's size (its offsets are not used).
  struct Area {
    int32_t width = 0;
    int32_t height = 0;
  };
  std::optional<Area> aperture;
  std::optional<uint32_t> yuv_matrix;     // 1 BT.709, 2 BT.601, 3 SMPTE 240M, 4 BT.2020
  std::optional<uint32_t> nominal_range;  // 1 0..255, 2 16..235
};

class SampleSource {
 public:
  virtual ~SampleSource() = default;
  // Asks for decoded frames of this type (only the major type and the subtype are given).
  virtual Result<void> set_output_format(const StreamFormat& format) = 0;
  virtual Result<SourceFormat> current_format() = 0;
  // The stream's own compressed type (a source opened for passing samples through).
  virtual Result<std::unique_ptr<NativeFormat>> native_format() = 0;
  virtual Result<SourceRead> read() = 0;
  // The platform's error for a failure code, with its message.
  virtual Error failure(int32_t code) const = 0;
};

class SampleSink {
 public:
  virtual ~SampleSink() = default;  // releases without finalising
  // A new stream of the output format; its index.
  virtual Result<uint32_t> add_stream(const StreamFormat& output) = 0;
  // The format in which samples of the stream arrive (they are encoded into its output).
  virtual Result<void> set_input_format(uint32_t stream, const StreamFormat& input) = 0;
  // A stream whose samples pass through unchanged, of a source's native type.
  virtual Result<uint32_t> add_native_stream(const NativeFormat& format) = 0;
  virtual Result<void> begin() = 0;
  // One sample of `size` bytes, which `fill` writes in full, at a time with a duration.
  virtual Result<void> write_sample(uint32_t stream, std::size_t size,
                                    const std::function<void(std::span<uint8_t>)>& fill,
                                    int64_t time, int64_t duration) = 0;
  // A sample of a source's native stream, as it was read.
  virtual Result<void> write_native(uint32_t stream, SourceSample& sample) = 0;
  virtual Result<void> finalize() = 0;
};

enum class SourceMode : uint8_t {
  Decoded,  // frames decoded by the source
  Native,   // the stream's own samples, for passing through
};

// Defined by the program's choice of implementation (see above). Each selects only the first
// video stream of a source.
Result<std::unique_ptr<SampleSink>> open_sample_sink(const std::filesystem::path& path);
Result<std::unique_ptr<SampleSource>> open_sample_source(const std::filesystem::path& path,
                                                         SourceMode mode);

// The error of every video operation when the system has no Media Foundation: E_NOTIMPL with
// the translated "This edition of Windows has no Media Feature Pack", in the language in
// force at the moment of the failure.
Error media_foundation_missing();

}  // namespace tessivo
