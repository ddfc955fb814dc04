#include "tokenizer/added_tokens.h"

#include <algorithm>
#include <unordered_map>

#include "base/utf.h"
#include "base/white_space.h"
#include "tokenizer/model.h"
#include "tokenizer/normalizers.h"

namespace tessivo::tokenizer {
namespace {

constexpr std::string_view part_name = "added token";

}  // namespace

void AddedTokens::Trie::add(std::string_view pattern, std::uint32_t token) {
  if (pattern.empty()) return;
  first_bytes[static_cast<unsigned char>(pattern[0])] = true;
  std::uint32_t node = 0;
  for (const char c : pattern) {
    const auto byte = static_cast<unsigned char>(c);
    auto& children = nodes[node].children;
    const auto it = std::find_if(children.begin(), children.end(),
                                 [byte](const auto& child) { return child.first == byte; });
    if (it != children.end()) {
      node = it->second;
      continue;
    }
    const auto next = static_cast<std::uint32_t>(nodes.size());
    nodes[node].children.emplace_back(byte, next);
    nodes.emplace_back();
    node = next;
  }
  if (nodes[node].token == UINT32_MAX) nodes[node].token = token;
}

std::optional<std::pair<std::uint32_t, std::size_t>> AddedTokens::Trie::longest(
    std::string_view text, std::size_t pos) const {
  std::optional<std::pair<std::uint32_t, std::size_t>> best;
  std::uint32_t node = 0;
  for (std::size_t i = pos; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const auto& children = nodes[node].children;
    const auto it = std::find_if(children.begin(), children.end(),
                                 [byte](const auto& child) { return child.first == byte; });
    if (it == children.end()) break;
    node = it->second;
    if (nodes[node].token != UINT32_MAX) best = std::pair{nodes[node].token, i + 1 - pos};
  }
  return best;
}

Result<AddedTokens> AddedTokens::read(const json* list, const Model& model,
                                      const Normalizers& normalizers) {
  AddedTokens out;
  if (!list) return out;
  if (!list->is_array()) return malformed("added tokens", "are not a list");
  std::unordered_map<std::string, std::uint32_t> ids;
  std::optional<std::uint32_t> highest;
  for (const json& item : *list) {
    auto content = string_member(item, "content", part_name);
    if (!content) return std::unexpected(content.error());
    AddedToken token;
    token.content = std::string(*content);
    for (auto [name, flag] : {std::pair<std::string_view, bool*>{"single_word", &token.single_word},
                              {"lstrip", &token.lstrip},
                              {"rstrip", &token.rstrip},
                              {"normalized", &token.normalized}}) {
      auto value = bool_member(item, name, false, part_name);
      if (!value) return std::unexpected(value.error());
      *flag = *value;
    }
    // The id the document gives is not what counts: the model's own id for the content,
    // else the next one free after the vocabulary and the tokens added so far.
    if (const auto known = ids.find(token.content); known != ids.end()) {
      token.id = known->second;
    } else if (const auto id = model.id_of(token.content)) {
      token.id = *id;
    } else {
      const auto size = static_cast<std::uint32_t>(model.vocab_size());
      token.id = highest && *highest >= size ? *highest + 1 : size;
    }
    ids.emplace(token.content, token.id);
    highest = std::max(highest.value_or(0), token.id);
    const auto index = static_cast<std::uint32_t>(out.tokens_.size());
    if (token.normalized && !normalizers.empty()) {
      out.normalized_trie_.add(normalizers.normalize(token.content), index);
      out.normalized_.push_back(index);
    } else if (token.normalized) {
      out.normalized_trie_.add(token.content, index);
      out.normalized_.push_back(index);
    } else {
      out.raw_.add(token.content, index);
    }
    if (token.single_word && !out.word_) {
      auto word = Pattern::compile(R"(\A\w)", "the tokenizer's word pattern");
      if (!word) return std::unexpected(word.error());
      out.word_.emplace(std::move(*word));
    }
    out.tokens_.push_back(std::move(token));
  }
  return out;
}

const AddedToken* AddedTokens::find(std::uint32_t id) const {
  for (const AddedToken& token : tokens_) {
    if (token.id == id) return &token;
  }
  return nullptr;
}

bool AddedTokens::word_at(std::string_view text, std::size_t pos, Matcher& matcher) const {
  return word_ && matcher.find(*word_, text.substr(pos, char_end(text, pos) - pos), 0).has_value();
}

void AddedTokens::split(Work& work, std::vector<Piece>& pieces, bool normalized,
                        Matcher& matcher) const {
  const Trie& trie = normalized ? normalized_trie_ : raw_;
  if (trie.nodes.size() == 1) return;
  const std::string_view all = work.text();
  std::vector<Piece> out;
  for (const Piece& piece : pieces) {
    if (!piece.is_text()) {
      out.push_back(piece);
      continue;
    }
    const std::string_view text = all.substr(piece.begin, piece.end - piece.begin);
    std::size_t done = 0;  // end of the last token taken
    for (std::size_t pos = 0; pos < text.size();) {
      if (!trie.first_bytes[static_cast<unsigned char>(text[pos])]) {
        ++pos;
        continue;
      }
      const auto found = trie.longest(text, pos);
      if (!found) {
        ++pos;
        continue;
      }
      const AddedToken& token = tokens_[found->first];
      std::size_t start = pos, stop = pos + found->second;
      pos = stop;
      if (token.single_word) {
        const bool word_before = start > 0 && word_at(text, char_start(text, start - 1), matcher);
        const bool word_after = stop < text.size() && word_at(text, stop, matcher);
        if (word_before || word_after) continue;
      }
      if (token.lstrip) {
        std::size_t left = start;
        while (left > done) {
          const std::size_t prev = char_start(text, left - 1);
          std::size_t at = prev;
          if (!is_white_space(next_code_point(text, at))) break;
          left = prev;
        }
        start = left;
      }
      if (token.rstrip) {
        while (stop < text.size()) {
          std::size_t at = stop;
          if (!is_white_space(next_code_point(text, at))) break;
          stop = at;
        }
      }
      if (done < start) {
        out.push_back({piece.begin + static_cast<std::uint32_t>(done),
                       piece.begin + static_cast<std::uint32_t>(start), no_token});
      }
      out.push_back({piece.begin + static_cast<std::uint32_t>(start),
                     piece.begin + static_cast<std::uint32_t>(stop), token.id});
      done = std::max(done, stop);
      pos = std::max(pos, stop);
    }
    if (done < text.size()) {
      out.push_back({piece.begin + static_cast<std::uint32_t>(done), piece.end, no_token});
    }
  }
  pieces.swap(out);
}

}  // namespace tessivo::tokenizer
