#pragma once
// What the pipeline asks of a tokenizer.json model: the tokens of one piece of text.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "tokenizer/vocabulary.h"

namespace tessivo::tokenizer {

struct ModelToken {
  std::uint32_t id;
  std::uint32_t begin;  // bytes of the piece
  std::uint32_t end;
};

// What one encoding reuses between pieces.
struct ModelScratch {
  struct Symbol {
    std::uint32_t id;
    std::int32_t prev;
    std::int32_t next;
    std::uint32_t begin;
    std::uint32_t length;
  };
  struct Candidate {
    std::uint32_t rank;
    std::uint32_t pos;
    std::uint32_t merged;
  };
  std::vector<Symbol> symbols;
  std::vector<Candidate> heap;
  std::string key;
};

class Model {
 public:
  virtual ~Model() = default;
  // Appends the tokens of one piece. Fails only when the unknown token is not in the
  // vocabulary.
  virtual Result<void> tokenize(std::string_view piece, std::vector<ModelToken>& out,
                                ModelScratch& scratch) const = 0;
  // The id of a token as the document writes it.
  virtual std::optional<std::uint32_t> id_of(std::string_view token) const = 0;
  virtual std::size_t vocab_size() const = 0;
  // The token's text as the document writes it; empty for ids it does not name.
  virtual std::string_view token_text(std::uint32_t id) const = 0;
};

// A model that answers for its tokens from one vocabulary.
class VocabularyModel : public Model {
 public:
  std::optional<std::uint32_t> id_of(std::string_view token) const override {
    return vocab_.id_of(token);
  }
  std::size_t vocab_size() const override { return vocab_.size(); }
  std::string_view token_text(std::uint32_t id) const override { return vocab_.text(id); }

 protected:
  Vocabulary vocab_;
};

}  // namespace tessivo::tokenizer
