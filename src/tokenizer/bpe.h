#pragma once
// The BPE model of a tokenizer.json document: a vocabulary and ranked merges.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "tokenizer/document.h"

namespace tessivo::tokenizer {

struct ModelToken {
  std::uint32_t id;
  std::uint32_t begin;  // bytes of the piece
  std::uint32_t end;
};

// Vocabulary keys in one block of memory, found by open addressing.
class TokenTable {
 public:
  void reserve(std::size_t count);
  // A key already present keeps its first id.
  void insert(std::string_view key, std::uint32_t id);
  std::optional<std::uint32_t> find(std::string_view key) const;

 private:
  struct Slot {
    std::uint32_t offset;
    std::uint32_t length;
    std::uint32_t id;
  };
  void grow();
  std::size_t slot_of(std::string_view key) const;
  std::string keys_;
  std::vector<Slot> slots_;
  std::size_t used_ = 0;
};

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

struct BpeScratch {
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

class Bpe {
 public:
  // `bytes`: the pieces reach the model as raw bytes that stand for the byte-level
  // characters its vocabulary is written in.
  static Result<Bpe> read(const json& model, const ModelLists& lists, bool bytes);

  // Appends the tokens of one piece. Fails only when the unknown token is not in the
  // vocabulary.
  Result<void> tokenize(std::string_view piece, std::vector<ModelToken>& out,
                        BpeScratch& scratch) const;
  // The id of a token as the document writes it.
  std::optional<std::uint32_t> id_of(std::string_view token) const;
  std::size_t vocab_size() const { return vocab_size_; }
  // The token's text as the document writes it; empty for ids it does not name.
  std::string_view token_text(std::uint32_t id) const;

 private:
  // Vocabulary keys as the pieces spell them: byte-level keys as their bytes.
  // False when no piece can spell the key.
  bool piece_form(std::string_view key, std::string& out) const;
  Result<void> initial_symbols(std::string_view piece, BpeScratch& scratch) const;
  void merge(BpeScratch& scratch) const;

  bool bytes_ = false;
  TokenTable vocab_;
  // Keys that no piece can spell (byte-level vocabularies only): for id_of.
  std::unordered_map<std::string, std::uint32_t> other_keys_;
  std::string text_arena_;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> texts_;  // offset and length in the arena
  std::size_t vocab_size_ = 0;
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
