#pragma once
// GIF's variable-width LZW over a frame's 8-bit indices (minimum code size 8): codes of 9 to 12
// bits, least-significant bit first, in data sub-blocks of at most 255 bytes.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace tessivo {

// Collects codes into bytes and full bytes into 255-byte blocks of `out`.
class LzwBitWriter {
 public:
  explicit LzwBitWriter(std::vector<uint8_t>& out) : out_(out) {}
  void write(uint32_t code, uint32_t width);
  // Pads the last bits with zeros, writes the last block and the terminator 0x00.
  void finish();

 private:
  void put_byte(uint8_t byte);

  std::vector<uint8_t>& out_;
  uint64_t bits_ = 0;
  uint32_t count_ = 0;
  std::array<uint8_t, 255> block_;
  std::size_t block_used_ = 0;
};

// Appends the image data after the minimum code size byte: the LZW codes of `indices` in
// sub-blocks, then the terminator. The dictionary is cleared once its next code would be 4096.
void lzw_encode(std::span<const uint8_t> indices, std::vector<uint8_t>& out);

}  // namespace tessivo
