#include "image/deflate_join.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace tessivo {
namespace {

constexpr int max_code_bits = 15;
// Codes up to this long are looked up in one step; longer (rare) ones by a search over lengths.
constexpr int table_bits = 10;

// Reads a deflate stream's bits, lowest first. Past the end it reads zeros; the caller checks
// position() against the stream's length, so a walk never runs far past it.
class BitReader {
 public:
  explicit BitReader(std::span<const uint8_t> in) : in_(in) {}

  uint32_t peek(int count) {
    if (held_ < count) refill();
    return uint32_t(bits_ & ((uint64_t{1} << count) - 1));
  }
  void skip(int count) {
    if (held_ < count) refill();
    bits_ >>= count;
    held_ -= count;
    position_ += uint64_t(count);
  }
  uint32_t take(int count) {
    const uint32_t value = peek(count);
    skip(count);
    return value;
  }
  // Moves to the next byte boundary, then past `bytes` more bytes.
  void skip_bytes_after_boundary(uint64_t bytes) {
    position_ = (position_ + 7) / 8 * 8 + 8 * bytes;
    next_ = position_ / 8;
    bits_ = 0;
    held_ = 0;
  }
  uint64_t position() const { return position_; }
  bool past(uint64_t limit) const { return position_ > limit; }

 private:
  // Tops the bits up to at least 56. The bits above `held_` may already hold the next
  // bytes' bits: the same bits at the same places, so loading them again changes nothing.
  void refill() {
    if (next_ + 8 <= in_.size()) {
      uint64_t word;
      std::memcpy(&word, in_.data() + next_, 8);  // x86-64 is little-endian, as deflate is
      bits_ |= word << held_;
      const int bytes = (63 - held_) / 8;
      next_ += uint64_t(bytes);
      held_ += 8 * bytes;
      return;
    }
    while (held_ <= 56) {
      const uint64_t byte = next_ < in_.size() ? in_[next_] : 0;
      ++next_;
      bits_ |= byte << held_;
      held_ += 8;
    }
  }

  std::span<const uint8_t> in_;
  uint64_t next_ = 0;  // the next byte to load
  uint64_t bits_ = 0;
  int held_ = 0;
  uint64_t position_ = 0;
};

// A canonical Huffman code: how many codes each length has, the first code and the index of
// its symbol for each length, and the symbols in code order, with a table for the short codes:
// (symbol << 4 | length) by their first table_bits bits read from the stream, 0 where a code
// is longer or missing.
struct Huffman {
  std::array<uint16_t, max_code_bits + 1> count{};
  std::array<uint16_t, max_code_bits + 1> first_code{};
  std::array<uint16_t, max_code_bits + 1> first_index{};
  std::array<uint16_t, 288> symbols{};
  std::array<uint16_t, 1 << table_bits> table{};
};

constexpr std::array<uint8_t, 256> reversed_bytes = [] {
  std::array<uint8_t, 256> table{};
  for (int b = 0; b < 256; ++b) {
    for (int i = 0; i < 8; ++i) table[b] |= uint8_t((b >> i & 1) << (7 - i));
  }
  return table;
}();

// 15 bits in the order the stream gives them, as a number whose first bit is the highest: how
// Huffman codes are written.
uint32_t reverse15(uint32_t bits) {
  return (uint32_t(reversed_bytes[bits & 0xFF]) << 8 | reversed_bytes[bits >> 8 & 0xFF]) >> 1;
}

uint32_t reverse_bits(uint32_t code, int length) {
  uint32_t reversed = 0;
  for (int i = 0; i < length; ++i, code >>= 1) reversed = reversed << 1 | (code & 1);
  return reversed;
}

// False when the lengths ask for more codes than there are; a code with gaps is kept, since
// deflate allows one (a single distance code), and a gap read later is a fault there.
bool build(Huffman& h, const uint8_t* lengths, int n) {
  h.count.fill(0);
  for (int s = 0; s < n; ++s) ++h.count[lengths[s]];
  h.count[0] = 0;
  int left = 1;
  for (int length = 1; length <= max_code_bits; ++length) {
    left = 2 * left - h.count[length];
    if (left < 0) return false;
  }
  for (int length = 1, code = 0; length <= max_code_bits; ++length) {
    code = (code + h.count[length - 1]) << 1;
    h.first_code[length] = uint16_t(code);
    if (length > 1)
      h.first_index[length] = uint16_t(h.first_index[length - 1] + h.count[length - 1]);
  }
  std::array<uint16_t, max_code_bits + 1> next = h.first_index;
  for (int s = 0; s < n; ++s) {
    if (lengths[s] != 0) h.symbols[next[lengths[s]]++] = uint16_t(s);
  }
  h.table.fill(0);
  uint32_t code = 0;
  int index = 0;
  for (int length = 1; length <= table_bits; ++length, code <<= 1) {
    for (int k = 0; k < h.count[length]; ++k, ++index, ++code) {
      const uint16_t entry = uint16_t(h.symbols[index] << 4 | length);
      for (uint32_t r = reverse_bits(code, length); r < (1u << table_bits); r += 1u << length) {
        h.table[r] = entry;
      }
    }
  }
  return true;
}

// The next symbol, or -1 where the bits are no code.
inline int decode(BitReader& in, const Huffman& h) {
  const uint16_t entry = h.table[in.peek(table_bits)];
  if (entry != 0) {
    in.skip(entry & 15);
    return entry >> 4;
  }
  // A longer code: the one length whose first codes the next bits fall among.
  const uint32_t bits = reverse15(in.peek(max_code_bits));
  for (int length = table_bits + 1; length <= max_code_bits; ++length) {
    const uint32_t index = (bits >> (max_code_bits - length)) - h.first_code[length];
    if (index < h.count[length]) {
      in.skip(length);
      return h.symbols[h.first_index[length] + index];
    }
  }
  return -1;
}

struct Codes {
  Huffman literals;   // literals, the end code and the lengths of matches
  Huffman distances;  // the distances of matches
};

const Codes& fixed_codes() {
  static const Codes codes = [] {
    Codes c;
    std::array<uint8_t, 288> lengths{};
    std::fill(lengths.begin(), lengths.begin() + 144, 8);
    std::fill(lengths.begin() + 144, lengths.begin() + 256, 9);
    std::fill(lengths.begin() + 256, lengths.begin() + 280, 7);
    std::fill(lengths.begin() + 280, lengths.end(), 8);
    build(c.literals, lengths.data(), 288);
    lengths.fill(5);
    build(c.distances, lengths.data(), 30);
    return c;
  }();
  return codes;
}

// The codes of a dynamic block from its header; false on a fault.
bool read_dynamic_codes(BitReader& in, uint64_t limit, Codes& codes) {
  const int literal_count = int(in.take(5)) + 257;
  const int distance_count = int(in.take(5)) + 1;
  const int length_code_count = int(in.take(4)) + 4;
  if (literal_count > 286 || distance_count > 30) return false;
  static constexpr uint8_t order[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                        11, 4,  12, 3, 13, 2, 14, 1, 15};
  std::array<uint8_t, 19> length_code_lengths{};
  for (int i = 0; i < length_code_count; ++i) length_code_lengths[order[i]] = uint8_t(in.take(3));
  Huffman length_code;
  if (!build(length_code, length_code_lengths.data(), 19)) return false;

  std::array<uint8_t, 286 + 30> lengths{};
  const int total = literal_count + distance_count;
  for (int i = 0; i < total;) {
    if (in.past(limit)) return false;
    const int symbol = decode(in, length_code);
    if (symbol < 0) return false;
    if (symbol < 16) {
      lengths[i++] = uint8_t(symbol);
      continue;
    }
    uint8_t repeated = 0;
    int times = 0;
    if (symbol == 16) {
      if (i == 0) return false;
      repeated = lengths[i - 1];
      times = 3 + int(in.take(2));
    } else if (symbol == 17) {
      times = 3 + int(in.take(3));
    } else {
      times = 11 + int(in.take(7));
    }
    if (i + times > total) return false;
    std::fill_n(lengths.begin() + i, times, repeated);
    i += times;
  }
  if (lengths[256] == 0) return false;  // a block with no end code cannot end
  return build(codes.literals, lengths.data(), literal_count) &&
         build(codes.distances, lengths.data() + literal_count, distance_count);
}

// Reads a block's codes up to its end code; false on a fault.
bool skip_coded_data(BitReader& in, uint64_t limit, const Codes& codes) {
  for (;;) {
    if (in.past(limit)) return false;
    const int symbol = decode(in, codes.literals);
    if (symbol < 0 || symbol > 285) return false;
    if (symbol < 256) continue;
    if (symbol == 256) return true;
    const int length_code = symbol - 257;
    if (length_code >= 8 && length_code < 28) in.skip((length_code - 4) / 4);
    const int distance_code = decode(in, codes.distances);
    if (distance_code < 0 || distance_code > 29) return false;
    if (distance_code >= 4) in.skip((distance_code - 2) / 2);
  }
}

bool skip_stored_data(BitReader& in, std::size_t size) {
  in.skip_bytes_after_boundary(0);
  if (in.past(8 * uint64_t(size) - 32)) return false;
  const uint32_t length = in.take(16);
  if (in.take(16) != (~length & 0xFFFF)) return false;
  in.skip_bytes_after_boundary(length);
  return true;
}

}  // namespace

std::optional<DeflateEnd> find_deflate_end(std::span<const uint8_t> stream) {
  if (stream.empty()) return std::nullopt;
  const uint64_t limit = 8 * uint64_t(stream.size());
  BitReader in(stream);
  Codes dynamic;
  for (;;) {
    const uint64_t header = in.position();
    const bool last = in.take(1) != 0;
    bool ok = false;
    switch (in.take(2)) {
      case 0:
        ok = stream.size() >= 4 && skip_stored_data(in, stream.size());
        break;
      case 1:
        ok = skip_coded_data(in, limit, fixed_codes());
        break;
      case 2:
        ok = read_dynamic_codes(in, limit, dynamic) && skip_coded_data(in, limit, dynamic);
        break;
      default:
        break;
    }
    if (!ok || in.past(limit)) return std::nullopt;
    if (last) {
      if ((in.position() + 7) / 8 != stream.size()) return std::nullopt;
      return DeflateEnd{header, in.position()};
    }
  }
}

std::optional<std::size_t> make_deflate_joinable(std::span<uint8_t> buffer, std::size_t size) {
  if (size > buffer.size()) return std::nullopt;
  const auto end = find_deflate_end(buffer.first(size));
  if (!end) return std::nullopt;
  // The empty stored block: three zero bits (not the last block, stored), zeros to the byte
  // boundary, then its length 0 and the length's complement.
  const std::size_t length_at = std::size_t((end->end + 3 + 7) / 8);
  if (length_at + 4 > buffer.size()) return std::nullopt;
  buffer[end->last_block / 8] &= uint8_t(~(1u << (end->last_block % 8)));
  if (end->end % 8 != 0) buffer[end->end / 8] &= uint8_t((1u << (end->end % 8)) - 1);
  std::fill(buffer.begin() + std::ptrdiff_t((end->end + 7) / 8),
            buffer.begin() + std::ptrdiff_t(length_at), uint8_t{0});
  static constexpr uint8_t empty_length[4] = {0x00, 0x00, 0xFF, 0xFF};
  std::copy(std::begin(empty_length), std::end(empty_length), buffer.begin() + length_at);
  return length_at + 4;
}

}  // namespace tessivo
