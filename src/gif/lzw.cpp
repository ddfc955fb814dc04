#include "gif/lzw.h"

namespace tessivo {
namespace {

constexpr uint32_t kClear = 256;
constexpr uint32_t kEnd = 257;
constexpr uint32_t kFirstFree = 258;
constexpr uint32_t kCodeLimit = 4096;
constexpr uint32_t kSlots = 8191;
constexpr uint32_t kEmpty = 0xFFFFFFFF;

// (prefix code, next index) -> code, by open addressing with linear probing.
class Dictionary {
 public:
  Dictionary() { clear(); }
  void clear() { keys_.fill(kEmpty); }

  // The slot of the key: where it is, or the empty slot where it would go.
  uint32_t slot(uint32_t key) const {
    uint32_t at = static_cast<uint32_t>(uint64_t{key} * 2654435761u % kSlots);
    while (keys_[at] != kEmpty && keys_[at] != key) at = at + 1 == kSlots ? 0 : at + 1;
    return at;
  }
  bool holds(uint32_t slot) const { return keys_[slot] != kEmpty; }
  uint32_t code(uint32_t slot) const { return codes_[slot]; }
  void put(uint32_t slot, uint32_t key, uint32_t code) {
    keys_[slot] = key;
    codes_[slot] = static_cast<uint16_t>(code);
  }

 private:
  std::array<uint32_t, kSlots> keys_;
  std::array<uint16_t, kSlots> codes_;
};

}  // namespace

void LzwBitWriter::write(uint32_t code, uint32_t width) {
  bits_ |= uint64_t{code} << count_;
  count_ += width;
  while (count_ >= 8) {
    put_byte(static_cast<uint8_t>(bits_));
    bits_ >>= 8;
    count_ -= 8;
  }
}

void LzwBitWriter::put_byte(uint8_t byte) {
  block_[block_used_++] = byte;
  if (block_used_ == block_.size()) {
    out_.push_back(255);
    out_.insert(out_.end(), block_.begin(), block_.end());
    block_used_ = 0;
  }
}

void LzwBitWriter::finish() {
  if (count_ > 0) {
    put_byte(static_cast<uint8_t>(bits_));
    bits_ = 0;
    count_ = 0;
  }
  if (block_used_ > 0) {
    out_.push_back(static_cast<uint8_t>(block_used_));
    out_.insert(out_.end(), block_.begin(), block_.begin() + block_used_);
    block_used_ = 0;
  }
  out_.push_back(0);
}

void lzw_encode(std::span<const uint8_t> indices, std::vector<uint8_t>& out) {
  LzwBitWriter bits(out);
  static thread_local Dictionary dictionary;
  dictionary.clear();
  uint32_t width = 9;
  uint32_t next = kFirstFree;
  bits.write(kClear, width);
  if (!indices.empty()) {
    uint32_t prefix = indices[0];
    for (std::size_t i = 1; i < indices.size(); ++i) {
      const uint32_t index = indices[i];
      const uint32_t key = prefix << 8 | index;
      const uint32_t slot = dictionary.slot(key);
      if (dictionary.holds(slot)) {
        prefix = dictionary.code(slot);
        continue;
      }
      bits.write(prefix, width);
      if (next == kCodeLimit) {
        bits.write(kClear, width);
        dictionary.clear();
        width = 9;
        next = kFirstFree;
      } else {
        dictionary.put(slot, key, next);
        if (next == 1u << width && width < 12) ++width;
        ++next;
      }
      prefix = index;
    }
    bits.write(prefix, width);
  }
  bits.write(kEnd, width);
  bits.finish();
}

}  // namespace tessivo
