#pragma once
// Writing a video file: H.264 at 30 frames a second from 32-bit frames, with the sound of a
// recording's "voice.pcm" (16-bit mono PCM at 48000 Hz, no header) encoded beside it.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "base/error.h"
#include "video/sample_io.h"

namespace tessivo {

// The part of a voice file that goes into the output: from file time `start` to `end`.
struct VoiceRange {
  std::filesystem::path path;
  int64_t start = 0;
  int64_t end = 0;
};

// The voice file being written into a sink; times on the file's own time line.
struct VoiceInput {
  std::ifstream file;
  int64_t start = 0;     // becomes time 0 of the output
  int64_t position = 0;  // sound is written up to here
  int64_t end = 0;       // the sound stops here (lowered when the file runs out)
  uint32_t stream = 0;   // the audio stream of the sink
  std::vector<uint8_t> chunk;
};

// The byte of the sample at or just before `start`: (start x 48000 / 10^7) x 2.
int64_t voice_byte_offset(int64_t start);
// (bytes / 2) x 10^7 / 48000, truncated.
int64_t voice_chunk_duration(std::size_t bytes);

// Opens the voice file and seeks to `start`; the empty platform error when it cannot.
Result<VoiceInput> open_voice_input(const std::filesystem::path& path, uint32_t stream,
                                    int64_t start, int64_t end);
// The AAC stream with its PCM input; its index.
Result<uint32_t> add_audio_stream(SampleSink& sink);
// Writes whole chunks of at most 0.1 s while the sound lags behind min(end, start + limit).
Result<void> write_audio_until(SampleSink& sink, VoiceInput& voice, int64_t limit);

// Packs `height` rows of width x 4 bytes, row i at byte i x stride of `pixels`, top-down into
// `out` (width x height x 4 bytes). A row that does not lie wholly inside `pixels` stays zero.
void pack_rows(std::span<const uint8_t> pixels, int64_t stride, uint32_t width, uint32_t height,
               std::span<uint8_t> out);

class VideoWriter {
 public:
  // A writer on the output path (the container follows from its extension).
  static Result<VideoWriter> open(const std::filesystem::path& path, uint32_t width,
                                  uint32_t height, std::optional<VoiceRange> voice);
  // The same on a sink already made.
  static Result<VideoWriter> open_on(std::unique_ptr<SampleSink> sink, uint32_t width,
                                     uint32_t height, std::optional<VoiceRange> voice);

  VideoWriter(VideoWriter&&) noexcept = default;
  VideoWriter& operator=(VideoWriter&&) noexcept = default;

  uint32_t width() const { return width_; }
  uint32_t height() const { return height_; }

  // `height` rows of at least width x 4 bytes, row i at byte i x stride; then the sound up to
  // 0.2 s ahead of the frame.
  Result<void> write_frame(std::span<const uint8_t> pixels, int64_t stride, int64_t time,
                           int64_t duration);
  // Writes the rest of the sound and finalises; the writer is spent either way.
  Result<void> finish();

 private:
  VideoWriter(std::unique_ptr<SampleSink> sink, uint32_t width, uint32_t height)
      : sink_(std::move(sink)), width_(width), height_(height) {}

  std::optional<VoiceInput> voice_;
  std::unique_ptr<SampleSink> sink_;
  uint32_t width_ = 0;
  uint32_t height_ = 0;
  uint32_t video_stream_ = 0;
};

}  // namespace tessivo
