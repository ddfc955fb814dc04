#pragma once
// The BPE model of a tokenizer.json document: a vocabulary and ranked merges.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tokenizer/document.h"
#include "tokenizer/model.h"

namespace tessivo::tokenizer {

// Merge ranks by the pair of ids they join.
class MergeTable {
 public:
  void reserve(std::size_t count);
  // A pair given again takes the later rank, as the last of equal keys wins.
  void insert(std::uint32_t left, std::uint32_t right, std::uint32_t rank, std::uint32_t merged);
  struct Merge {
    std::uint32_t rank;
    std::uint32_t merged;
  };
  std::optional<Merge> find(std::uint32_t left, std::uint32_t right) const;

 private:
  struct Slot {
    std::uint64_t key;
    Merge merge;
  };
  void grow();
  std::vector<Slot> slots_;
  std::size_t used_ = 0;
};

class Bpe : public VocabularyModel {
 public:
  // `bytes`: the pieces reach the model as raw bytes that stand for the byte-level
  // characters its vocabulary is written in.
  static Result<Bpe> read(const json& model, const ModelLists& lists, bool bytes);

  Result<void> tokenize(std::string_view piece, std::vector<ModelToken>& out,
                        ModelScratch& scratch) const override;

 private:
  Result<void> initial_symbols(std::string_view piece, ModelScratch& scratch) const;
  void merge(ModelScratch& scratch) const;

  MergeTable merges_;
  std::optional<std::uint32_t> byte_ids_[256];
  std::optional<std::string> unk_token_;
  std::string prefix_;  // continuing_subword_prefix, in piece form
  std::string suffix_;  // end_of_word_suffix, in piece form
  bool has_prefix_ = false;
  bool has_suffix_ = false;
  bool fuse_unk_ = false;
  bool byte_fallback_ = false;
  bool ignore_merges_ = false;
};

}  // namespace tessivo::tokenizer
