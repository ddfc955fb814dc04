#include "gif/byte_output.h"

#include <cstring>

namespace tessivo {

Result<void> BufferedOutput::write(std::span<const uint8_t> bytes) {
  if (used_ + bytes.size() <= kSize) {
    std::memcpy(buffer_.data() + used_, bytes.data(), bytes.size());
    used_ += bytes.size();
    return {};
  }
  // Fill the buffer up, pass it on, then write what is left as the buffer size allows.
  const std::size_t first = kSize - used_;
  std::memcpy(buffer_.data() + used_, bytes.data(), first);
  used_ = kSize;
  if (auto flushed = flush(); !flushed) return flushed;
  bytes = bytes.subspan(first);
  const std::size_t whole = bytes.size() - bytes.size() % kSize;
  if (whole > 0) {
    if (auto written = out_.write(bytes.first(whole)); !written) return written;
    bytes = bytes.subspan(whole);
  }
  std::memcpy(buffer_.data(), bytes.data(), bytes.size());
  used_ = bytes.size();
  return {};
}

Result<void> BufferedOutput::flush() {
  if (used_ == 0) return {};
  const std::size_t n = used_;
  used_ = 0;
  return out_.write(std::span<const uint8_t>(buffer_.data(), n));
}

}  // namespace tessivo
