#pragma once
// Reading the members of a tokenizer.json document without exceptions, with texts that say
// which part of the document lacks what.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error.h"

namespace tessivo::tokenizer {

using nlohmann::json;

// The model's vocabulary and merges, read straight into lists: as tree nodes they would cost
// more than all the rest of the document.
struct ModelLists {
  struct Merge {
    std::string tokens;  // the two tokens one after the other
    std::uint32_t left;  // the length of the first
  };
  bool has_vocab = false;
  std::vector<std::pair<std::string, std::uint32_t>> vocab;
  bool has_merges = false;
  std::vector<Merge> merges;
};

// The document as a tree, less the model's "vocab" object and "merges" list, which go into
// `lists`. Fails with "the tokenizer's document is not JSON: <reason>" or with what is wrong
// in the lists.
Result<json> parse_document(std::string_view text, ModelLists& lists);

// The member, or nothing when it is absent or null.
const json* member(const json& object, std::string_view name);
// "the tokenizer's <part> lacks \"<name>\"" when absent, "... has a \"<name>\" that is not
// <kind>" when of another type.
Result<std::string_view> string_member(const json& object, std::string_view name,
                                       std::string_view part);
Result<bool> bool_member(const json& object, std::string_view name, bool fallback,
                         std::string_view part);
// The "type" of a part, as the document names it.
Result<std::string_view> part_type(const json& object, std::string_view part);
std::unexpected<Error> unsupported(std::string_view part, std::string_view type);
std::unexpected<Error> malformed(std::string_view part, std::string_view what);

}  // namespace tessivo::tokenizer
