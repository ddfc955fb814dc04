#pragma once
// The recording's voice.pcm: 16-bit mono samples at 48000 Hz without a header, each at the
// recorded time it was heard, give or take 50 ms; stretches without sound are zeros.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "base/error.h"

namespace tessivo {

inline constexpr uint32_t kVoiceRate = 48000;
// 50 ms: the packets' jitter within it is left alone.
inline constexpr uint64_t kVoiceTolerance = 2400;

// Where the bytes go: the file, or a fake.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual Result<void> write(std::span<const uint8_t> bytes) = 0;
};

class VoicePcmWriter {
 public:
  explicit VoicePcmWriter(std::unique_ptr<ByteSink> sink) : sink_(std::move(sink)) {}

  // Writes the samples so that the first lands at `target`: a file lagging more than 2400
  // samples behind gets zeros first, one more than 2400 ahead skips the samples it already has.
  Result<void> write_at(uint64_t target, std::span<const int16_t> samples);
  // Whatever is buffered into the sink.
  Result<void> flush();
  // The samples so far: the position of the next one.
  uint64_t written() const { return written_; }

 private:
  Result<void> append(std::span<const uint8_t> bytes);

  std::unique_ptr<ByteSink> sink_;
  std::vector<uint8_t> buffer_;  // up to 8192 bytes
  uint64_t written_ = 0;
  uint64_t in_sink_ = 0;  // bytes the sink took
};

}  // namespace tessivo
