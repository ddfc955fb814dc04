#pragma once
// The models of tokenizer.json documents that look words up whole or by their longest known
// beginnings: WordLevel and WordPiece.

#include <cstddef>
#include <optional>
#include <string>

#include "tokenizer/document.h"
#include "tokenizer/model.h"

namespace tessivo::tokenizer {

// A piece is one token, or the unknown token when the vocabulary lacks it.
class WordLevel : public VocabularyModel {
 public:
  static Result<WordLevel> read(const json& model, const ModelLists& lists, bool bytes);

  Result<void> tokenize(std::string_view piece, std::vector<ModelToken>& out,
                        ModelScratch& scratch) const override;

 private:
  std::string unk_token_;
};

// The longest known beginning first, then the longest known continuation (with its prefix)
// and so on; a piece with any part unknown, or longer than the limit, is the unknown token.
class WordPiece : public VocabularyModel {
 public:
  static Result<WordPiece> read(const json& model, const ModelLists& lists, bool bytes);

  Result<void> tokenize(std::string_view piece, std::vector<ModelToken>& out,
                        ModelScratch& scratch) const override;

 private:
  std::string unk_token_;
  std::string prefix_;  // in piece form
  std::size_t max_chars_ = 100;
};

}  // namespace tessivo::tokenizer
