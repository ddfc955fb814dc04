#pragma once
// The added tokens of a tokenizer.json document, found in the text before the model sees it:
// the leftmost match first and the longest there.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mask/pattern.h"
#include "tokenizer/document.h"
#include "tokenizer/work.h"

namespace tessivo::tokenizer {

class Model;
class Normalizers;

struct AddedToken {
  std::string content;
  std::uint32_t id = 0;
  bool single_word = false;  // only where no word character touches it
  bool lstrip = false;       // takes the blanks before it
  bool rstrip = false;       // takes the blanks after it
  bool normalized = false;   // matched in the normalised text
};

class AddedTokens {
 public:
  // Ids as the model knows them, else new ones after the vocabulary, in document order.
  static Result<AddedTokens> read(const json* list, const Model& model,
                                  const Normalizers& normalizers);

  bool has_normalized() const { return !normalized_.empty(); }
  // Cuts the text pieces of `work` where tokens of one kind stand.
  void split(Work& work, std::vector<Piece>& pieces, bool normalized, Matcher& matcher) const;
  const AddedToken* find(std::uint32_t id) const;

 private:
  struct Node {
    std::vector<std::pair<unsigned char, std::uint32_t>> children;
    std::uint32_t token = UINT32_MAX;  // index into tokens_
  };
  struct Trie {
    std::vector<Node> nodes{Node{}};
    bool first_bytes[256] = {};
    void add(std::string_view pattern, std::uint32_t token);
    // The index of the longest token at `pos`, and its length.
    std::optional<std::pair<std::uint32_t, std::size_t>> longest(std::string_view text,
                                                                 std::size_t pos) const;
  };
  bool word_at(std::string_view text, std::size_t pos, Matcher& matcher) const;

  std::vector<AddedToken> tokens_;
  Trie raw_;
  Trie normalized_trie_;
  std::vector<std::uint32_t> normalized_;
  std::optional<Pattern> word_;
};

}  // namespace tessivo::tokenizer
