#include "tokenizer/word_models.h"

#include "base/utf.h"
#include "tokenizer/work.h"

namespace tessivo::tokenizer {
namespace {

Result<std::string> text_member(const json& model, std::string_view name, std::string_view fallback,
                                std::string_view part) {
  const json* value = member(model, name);
  if (!value) return std::string(fallback);
  if (!value->is_string())
    return malformed(part, "has a \"" + std::string(name) + "\" that is not a string");
  return value->get<std::string>();
}

Result<std::uint32_t> unknown_id(const Vocabulary& vocab, const std::string& unk) {
  if (const auto id = vocab.id_of(unk)) return *id;
  return fail("the tokenizer's unknown token \"" + unk + "\" is not in the vocabulary");
}

}  // namespace

Result<WordLevel> WordLevel::read(const json& model, const ModelLists& lists, bool bytes) {
  WordLevel out;
  auto vocab = Vocabulary::read(lists, bytes, "WordLevel model");
  if (!vocab) return std::unexpected(vocab.error());
  out.vocab_ = std::move(*vocab);
  auto unk = text_member(model, "unk_token", "<unk>", "WordLevel model");
  if (!unk) return std::unexpected(unk.error());
  out.unk_token_ = std::move(*unk);
  return out;
}

Result<void> WordLevel::tokenize(std::string_view piece, std::vector<ModelToken>& out,
                                 ModelScratch&) const {
  const auto length = static_cast<std::uint32_t>(piece.size());
  if (const auto id = vocab_.find(piece)) {
    out.push_back({*id, 0, length});
    return {};
  }
  auto unk = unknown_id(vocab_, unk_token_);
  if (!unk) return std::unexpected(unk.error());
  out.push_back({*unk, 0, length});
  return {};
}

Result<WordPiece> WordPiece::read(const json& model, const ModelLists& lists, bool bytes) {
  constexpr std::string_view part = "WordPiece model";
  WordPiece out;
  auto vocab = Vocabulary::read(lists, bytes, part);
  if (!vocab) return std::unexpected(vocab.error());
  out.vocab_ = std::move(*vocab);
  auto unk = text_member(model, "unk_token", "[UNK]", part);
  if (!unk) return std::unexpected(unk.error());
  out.unk_token_ = std::move(*unk);
  auto prefix = text_member(model, "continuing_subword_prefix", "##", part);
  if (!prefix) return std::unexpected(prefix.error());
  if (!out.vocab_.piece_form(*prefix, out.prefix_)) out.prefix_ = *prefix;
  if (const json* max = member(model, "max_input_chars_per_word")) {
    if (!max->is_number_unsigned())
      return malformed(part, "has a \"max_input_chars_per_word\" that is not a count");
    out.max_chars_ = max->get<std::size_t>();
  }
  return out;
}

Result<void> WordPiece::tokenize(std::string_view piece, std::vector<ModelToken>& out,
                                 ModelScratch& scratch) const {
  const auto length = static_cast<std::uint32_t>(piece.size());
  const std::size_t first = out.size();
  const auto unknown = [&]() -> Result<void> {
    out.resize(first);
    auto unk = unknown_id(vocab_, unk_token_);
    if (!unk) return std::unexpected(unk.error());
    out.push_back({*unk, 0, length});
    return {};
  };
  const bool bytes = vocab_.bytes();
  if ((bytes ? piece.size() : count_code_points(piece)) > max_chars_) return unknown();
  std::string& key = scratch.key;
  for (std::size_t start = 0; start < piece.size();) {
    std::size_t end = piece.size();
    std::optional<std::uint32_t> found;
    while (start < end) {
      key.clear();
      if (start > 0) key.append(prefix_);
      key.append(piece.substr(start, end - start));
      found = vocab_.find(key);
      if (found) break;
      end = bytes ? end - 1 : char_start(piece, end - 1);
    }
    if (!found) return unknown();
    out.push_back({*found, static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(end)});
    start = end;
  }
  return {};
}

}  // namespace tessivo::tokenizer
