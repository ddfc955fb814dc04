#include "tokenizer/unigram.h"

#include <algorithm>
#include <string>

#include "tokenizer/work.h"

namespace tessivo::tokenizer {
namespace {

constexpr std::string_view part_name = "Unigram model";
// How far below the lowest score an unknown character stands.
constexpr double unknown_penalty = 10.0;

}  // namespace

Result<Unigram> Unigram::read(const json& model, bool bytes) {
  Unigram out;
  const json* vocab = member(model, "vocab");
  if (!vocab || !vocab->is_array()) return malformed(part_name, "lacks \"vocab\"");
  ModelLists lists;
  lists.has_vocab = true;
  out.scores_.reserve(vocab->size());
  for (const json& entry : *vocab) {
    if (!entry.is_array() || entry.size() != 2 || !entry[0].is_string() || !entry[1].is_number()) {
      return malformed(part_name, "has a vocabulary entry that is not [token, score]");
    }
    lists.vocab.emplace_back(entry[0].get<std::string>(),
                             static_cast<std::uint32_t>(out.scores_.size()));
    out.scores_.push_back(entry[1].get<double>());
    out.longest_ = std::max(out.longest_, lists.vocab.back().first.size());
  }
  // A token listed twice answers with its last id: the table keeps the first it is given.
  std::reverse(lists.vocab.begin(), lists.vocab.end());
  auto table = Vocabulary::read(lists, bytes, part_name);
  if (!table) return std::unexpected(table.error());
  out.vocab_ = std::move(*table);
  const double lowest =
      out.scores_.empty() ? 0.0 : *std::min_element(out.scores_.begin(), out.scores_.end());
  out.unknown_score_ = lowest - unknown_penalty;
  if (const json* unk = member(model, "unk_id")) {
    if (!unk->is_number_unsigned() || unk->get<std::size_t>() >= out.scores_.size()) {
      return malformed(part_name, "has an \"unk_id\" that names no token");
    }
    out.unk_id_ = unk->get<std::uint32_t>();
  }
  auto fallback = bool_member(model, "byte_fallback", false, part_name);
  if (!fallback) return std::unexpected(fallback.error());
  out.byte_fallback_ = *fallback;
  return out;
}

Result<void> Unigram::tokenize(std::string_view piece, std::vector<ModelToken>& out,
                               ModelScratch&) const {
  if (piece.empty()) return {};
  const bool bytes = vocab_.bytes();
  struct Node {
    double score = 0;
    std::size_t start = SIZE_MAX;  // none yet
    std::uint32_t id = 0;
  };
  std::vector<Node> best(piece.size() + 1);
  const auto offer = [&](std::size_t end, std::size_t start, std::uint32_t id, double score) {
    Node& node = best[end];
    const double total = best[start].score + score;
    if (node.start == SIZE_MAX || total > node.score) node = {total, start, id};
  };
  for (std::size_t start = 0; start < piece.size();) {
    const std::size_t one = (bytes ? start + 1 : char_end(piece, start)) - start;
    bool single = false;
    // Shorter tokens first: of equal totals the first offered stays.
    for (std::size_t end = start + one; end <= piece.size() && end - start <= longest_;
         end = bytes ? end + 1 : char_end(piece, end)) {
      if (const auto id = vocab_.find(piece.substr(start, end - start))) {
        offer(end, start, *id, scores_[*id]);
        single = single || end - start == one;
      }
      if (end == piece.size()) break;
    }
    if (!single) {
      if (!unk_id_)
        return fail("the tokenizer's Unigram model has an unknown character and no unknown token");
      offer(start + one, start, *unk_id_, unknown_score_);
    }
    start += one;
  }
  // Back from the end; runs of unknown tokens become one part.
  std::vector<std::pair<std::size_t, std::size_t>> parts;
  bool in_unknown = false;
  for (std::size_t end = piece.size(); end > 0; end = best[end].start) {
    const Node& node = best[end];
    const bool unknown = unk_id_ && node.id == *unk_id_;
    if (unknown && in_unknown) {
      parts.back().first = node.start;
    } else {
      parts.emplace_back(node.start, end);
    }
    in_unknown = unknown;
  }
  std::reverse(parts.begin(), parts.end());
  std::vector<std::uint32_t> fallback;
  for (const auto& [start, end] : parts) {
    const std::string_view text = piece.substr(start, end - start);
    const auto begin32 = static_cast<std::uint32_t>(start), end32 = static_cast<std::uint32_t>(end);
    if (const auto id = vocab_.find(text)) {
      out.push_back({*id, begin32, end32});
      continue;
    }
    if (byte_fallback_ && vocab_.byte_fallback_ids(text, fallback)) {
      for (const std::uint32_t id : fallback) out.push_back({id, begin32, end32});
      continue;
    }
    if (!unk_id_)
      return fail("the tokenizer's Unigram model has an unknown character and no unknown token");
    out.push_back({*unk_id_, begin32, end32});
  }
  return {};
}

}  // namespace tessivo::tokenizer
