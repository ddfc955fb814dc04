#pragma once
// Joining raw deflate streams that were compressed apart into one stream: what lets the bands
// of a picture be compressed on several threads and still form the one zlib stream of a PNG.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace tessivo {

// Places in a raw deflate stream, in bits from its start (bit 0 is the lowest bit of byte 0).
struct DeflateEnd {
  uint64_t last_block = 0;  // the bit that marks the last block as the last
  uint64_t end = 0;         // one past the last bit of that block
};

// Walks the blocks of the raw deflate stream `stream` to its last one, decoding their codes
// without producing their data. Nothing when the bytes are not one whole stream that ends in
// their last byte: a fault in a block, a stream cut short, or bytes after its end.
std::optional<DeflateEnd> find_deflate_end(std::span<const uint8_t> stream);

// Makes the whole raw deflate stream in buffer[0, size) one that another stream can follow
// directly: its last block loses that mark, and an empty stored block after it brings the
// stream to a byte boundary (what zlib's sync flush writes). Needs up to 5 bytes of room past
// `size`; gives the new size, or nothing when the bytes are not one whole stream or the room
// is missing.
std::optional<std::size_t> make_deflate_joinable(std::span<uint8_t> buffer, std::size_t size);

}  // namespace tessivo
