#include "record/voice_pcm.h"

#include <algorithm>
#include <array>

namespace tessivo {
namespace {

constexpr std::size_t kBufferBytes = 8192;
constexpr std::size_t kSilencePiece = 4096;

}  // namespace

Result<void> VoicePcmWriter::append(std::span<const uint8_t> bytes) {
  while (!bytes.empty()) {
    const std::size_t room = kBufferBytes - buffer_.size();
    const std::size_t n = std::min(room, bytes.size());
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.begin() + std::ptrdiff_t(n));
    bytes = bytes.subspan(n);
    if (buffer_.size() == kBufferBytes) {
      if (auto flushed = flush(); !flushed) return flushed;
    }
  }
  return {};
}

Result<void> VoicePcmWriter::flush() {
  if (buffer_.empty()) return {};
  auto written = sink_->write(buffer_);
  if (written) in_sink_ += buffer_.size();
  buffer_.clear();
  return written;
}

Result<void> VoicePcmWriter::write_at(uint64_t target, std::span<const int16_t> samples) {
  uint64_t n = written_;
  const uint64_t c = samples.size();
  Result<void> result;
  if (target > n + kVoiceTolerance) {
    static constexpr std::array<uint8_t, kSilencePiece> zeros{};
    for (uint64_t left = (target - n) * 2; left > 0 && result;) {
      const std::size_t piece = std::size_t(std::min<uint64_t>(left, kSilencePiece));
      result = append(std::span(zeros).first(piece));
      left -= piece;
    }
    n = target;
  }
  const uint64_t skip = n > target + kVoiceTolerance ? std::min(c, n - target) : 0;
  std::array<uint8_t, kSilencePiece> piece;
  for (uint64_t i = skip; i < c && result;) {
    std::size_t filled = 0;
    for (; i < c && filled < piece.size(); ++i, filled += 2) {
      const auto v = static_cast<uint16_t>(samples[std::size_t(i)]);
      piece[filled] = uint8_t(v & 0xFF);
      piece[filled + 1] = uint8_t(v >> 8);
    }
    result = append(std::span(piece).first(filled));
  }
  if (!result) {
    // What the failed write held is lost; the next sound lands by the file as it is.
    buffer_.clear();
    written_ = in_sink_ / 2;
    return result;
  }
  written_ = n + c - skip;
  return {};
}

}  // namespace tessivo
