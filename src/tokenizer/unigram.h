#pragma once
// The Unigram model of a tokenizer.json document: the split of a piece into known tokens
// whose scores add up highest, unknown characters at a penalty below the lowest score.

#include <cstddef>
#include <optional>
#include <vector>

#include "tokenizer/document.h"
#include "tokenizer/model.h"

namespace tessivo::tokenizer {

class Unigram : public VocabularyModel {
 public:
  static Result<Unigram> read(const json& model, bool bytes);

  Result<void> tokenize(std::string_view piece, std::vector<ModelToken>& out,
                        ModelScratch& scratch) const override;

 private:
  std::vector<double> scores_;
  double unknown_score_ = 0;
  std::optional<std::uint32_t> unk_id_;
  std::size_t longest_ = 0;  // bytes of the longest token
  bool byte_fallback_ = false;
};

}  // namespace tessivo::tokenizer
