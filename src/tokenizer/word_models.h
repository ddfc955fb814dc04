#pragma once
// The models of tokenizer.json documents that look words up whole or by their longest known
// beginnings: WordLevel and WordPiece.

#include <cstddef>
#include <optional>
#include <string>

#include "tokenizer/document.h"
#include "tokenizer/model.h"
#include "tokenizer/vocabulary.h"

namespace tessivo::tokenizer {

// A piece is one token, or the unknown token when the vocabulary lacks it.
class WordLevel : public Model {
 public:
  static Result<WordLevel> read(const json& model, const ModelLists& lists, bool bytes);

  Result<void> tokenize(std::string_view piece, std::vector<ModelToken>& out,
                        ModelScratch& scratch) const override;
  std::optional<std::uint32_t> id_of(std::string_view token) const override { return vocab_.id_of(token); }
  std::size_t vocab_size() const override { return vocab_.size(); }
  std::string_view token_text(std::uint32_t id) const override { return vocab_.text(id); }

 private:
  Vocabulary vocab_;
  std::string unk_token_;
};

// The longest known beginning first, then the longest known continuation (with its prefix)
// and so on; a piece with any part unknown, or longer than the limit, is the unknown token.
class WordPiece : public Model {
 public:
  static Result<WordPiece> read(const json& model, const ModelLists& lists, bool bytes);

  Result<void> tokenize(std::string_view piece, std::vector<ModelToken>& out,
                        ModelScratch& scratch) const override;
  std::optional<std::uint32_t> id_of(std::string_view token) const override { return vocab_.id_of(token); }
  std::size_t vocab_size() const override { return vocab_.size(); }
  std::string_view token_text(std::uint32_t id) const override { return vocab_.text(id); }

 private:
  Vocabulary vocab_;
  std::string unk_token_;
  std::string prefix_;  // in piece form
  std::size_t max_chars_ = 100;
};

}  // namespace tessivo::tokenizer
