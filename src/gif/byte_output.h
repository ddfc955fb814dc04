#pragma once
// Where a GIF's bytes go: an output that may fail, and an 8 KiB buffer in front of it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "base/error.h"

namespace tessivo {

class ByteOutput {
 public:
  virtual ~ByteOutput() = default;
  // Writes all the bytes or fails with the file's error.
  virtual Result<void> write(std::span<const uint8_t> bytes) = 0;
};

class BufferedOutput {
 public:
  static constexpr std::size_t kSize = 8192;

  explicit BufferedOutput(ByteOutput& out) : out_(out) {}
  BufferedOutput(const BufferedOutput&) = delete;
  BufferedOutput& operator=(const BufferedOutput&) = delete;

  Result<void> write(std::span<const uint8_t> bytes);
  Result<void> flush();

 private:
  ByteOutput& out_;
  std::array<uint8_t, kSize> buffer_;
  std::size_t used_ = 0;
};

}  // namespace tessivo
