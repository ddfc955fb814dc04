#pragma once
// The vocabulary of a tokenizer.json model: tokens by text in one block of memory, found by
// open addressing, and texts by id.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "tokenizer/document.h"

namespace tessivo::tokenizer {

// The name of a byte's own token in vocabularies that fall back to bytes: "<0x41>".
std::string byte_fallback_token(unsigned char byte);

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
    std::uint32_t hash;
  };
  void grow();
  std::size_t slot_of(std::string_view key, std::size_t hash) const;
  std::string keys_;
  std::vector<Slot> slots_;
  std::size_t used_ = 0;
};

class Vocabulary {
 public:
  // `bytes`: pieces reach the model as raw bytes that stand for the byte-level characters
  // the vocabulary is written in.
  static Result<Vocabulary> read(const ModelLists& lists, bool bytes, std::string_view part);

  bool bytes() const { return bytes_; }
  // A key as the pieces spell it (byte-level keys as their bytes); false when none can.
  bool piece_form(std::string_view key, std::string& out) const;
  // By the pieces' spelling.
  std::optional<std::uint32_t> find(std::string_view form) const { return table_.find(form); }
  // By the document's spelling.
  std::optional<std::uint32_t> id_of(std::string_view token) const;
  // The ids of the byte tokens of every byte of `bytes`; false when one is missing.
  bool byte_fallback_ids(std::string_view bytes, std::vector<std::uint32_t>& ids) const;
  std::size_t size() const { return size_; }
  std::string_view text(std::uint32_t id) const;

 private:
  bool bytes_ = false;
  TokenTable table_;
  // Keys that no piece can spell (byte-level vocabularies only), for id_of.
  std::unordered_map<std::string, std::uint32_t> other_keys_;
  std::string text_arena_;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> texts_;  // offset and length
  std::size_t size_ = 0;
};

}  // namespace tessivo::tokenizer
