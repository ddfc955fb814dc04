#pragma once
// The pre-tokenisers of a tokenizer.json document: each cuts the text pieces of a Work into
// smaller ones (and the byte-level one maps bytes to the characters its models read).

#include <memory>
#include <vector>

#include "mask/pattern.h"
#include "tokenizer/document.h"
#include "tokenizer/work.h"

namespace tessivo::tokenizer {

// What one encoding reuses between pieces.
struct Scratch {
  Matcher matcher;
  std::vector<Piece> pieces;
};

class PreTokenizerStep {
 public:
  virtual ~PreTokenizerStep() = default;
  virtual void apply(Work& work, std::vector<Piece>& pieces, Scratch& scratch) const = 0;
};

class PreTokenizers {
 public:
  // A null document part is no pre-tokeniser at all.
  static Result<PreTokenizers> read(const json* part);

  void apply(Work& work, std::vector<Piece>& pieces, Scratch& scratch) const;
  // The last step maps bytes for the model: the model reads raw bytes as their characters.
  bool leaves_bytes() const { return leaves_bytes_; }

 private:
  std::vector<std::unique_ptr<PreTokenizerStep>> steps_;
  bool leaves_bytes_ = false;
};

// The character that a byte-level model reads for a byte, and the byte of such a character
// (-1 for characters that stand for no byte).
std::string_view byte_char(unsigned char byte);
int char_byte(char32_t c);

enum class SplitBehavior { Removed, Isolated, MergedWithPrevious, MergedWithNext, Contiguous };

struct Segment {
  std::uint32_t begin;
  std::uint32_t end;
  bool match;
};

// Turns the matches of a text (as segments covering it, in order) into the pieces to keep.
std::vector<Segment> split_segments(std::vector<Segment> segments, SplitBehavior behavior,
                                    bool invert);

}  // namespace tessivo::tokenizer
