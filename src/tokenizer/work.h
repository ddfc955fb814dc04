#pragma once
// The text that normalisers and pre-tokenisers work on, cut into pieces, with where each of
// its bytes came from in the text being encoded.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "mask/pattern.h"

namespace tessivo::tokenizer {

inline constexpr std::uint32_t no_token = UINT32_MAX;

struct Piece {
  std::uint32_t begin = 0;
  std::uint32_t end = 0;
  // An added token found in the text: the piece is that token and nothing works on it.
  std::uint32_t token = no_token;
  bool is_text() const { return token == no_token; }
};

class Work {
 public:
  // A part of the encoded text that starts at `base`, as it stands.
  Work(std::string_view slice, std::size_t base) : slice_(slice), base_(base) {}
  Work(const Work&) = delete;
  Work& operator=(const Work&) = delete;

  std::string_view text() const { return owned_ ? std::string_view(storage_) : slice_; }
  // The range of the encoded text behind the characters that hold bytes [begin, end) of
  // text(), begin < end.
  ByteRange original(std::size_t begin, std::size_t end) const;
  // The range behind the character that holds byte `pos` of text().
  ByteRange origin(std::size_t pos) const;
  void replace(std::string text, std::vector<ByteRange> origins);

  // The pieces' bytes stand for the characters that byte-level models read (a byte-level
  // pre-tokeniser ran last and left the mapping to the model).
  bool byte_level = false;

 private:
  std::string_view slice_;
  std::size_t base_;
  bool owned_ = false;
  std::string storage_;
  std::vector<ByteRange> origins_;  // one per byte of storage_
};

// Builds a new text for a Work piece by piece, each byte with its origin.
class Rebuilder {
 public:
  explicit Rebuilder(const Work& work) : work_(work) {}
  // Bytes [begin, end) of the old text as they are.
  void copy(std::size_t begin, std::size_t end);
  // New bytes standing for the old character at `pos`.
  void insert(std::string_view bytes, std::size_t pos);
  void insert(std::string_view bytes, ByteRange origin);
  std::size_t size() const { return text_.size(); }
  void finish(Work& work) { work.replace(std::move(text_), std::move(origins_)); }

 private:
  const Work& work_;
  std::string text_;
  std::vector<ByteRange> origins_;
};

std::size_t char_start(std::string_view text, std::size_t pos);
std::size_t char_end(std::string_view text, std::size_t pos);

}  // namespace tessivo::tokenizer
