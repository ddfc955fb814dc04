#include "tokenizer/bpe.h"

#include <algorithm>
#include <functional>

#include "base/utf.h"
#include "tokenizer/pre_tokenizers.h"
#include "tokenizer/work.h"

namespace tessivo::tokenizer {
namespace {

constexpr std::string_view part_name = "BPE model";

std::size_t hash_pair(std::uint64_t key) {
  key ^= key >> 29;
  key *= 0xBF58476D1CE4E5B9ull;
  key ^= key >> 32;
  return static_cast<std::size_t>(key);
}

std::uint64_t pair_key(std::uint32_t left, std::uint32_t right) {
  return (static_cast<std::uint64_t>(left) << 32) | right;
}

bool later(const ModelScratch::Candidate& a, const ModelScratch::Candidate& b) {
  return a.rank != b.rank ? a.rank > b.rank : a.pos > b.pos;
}

}  // namespace

void MergeTable::reserve(std::size_t count) {
  std::size_t size = 16;
  while (size < count * 2) size *= 2;
  slots_.assign(size, Slot{UINT64_MAX, {}});
  used_ = 0;
}

void MergeTable::grow() {
  std::vector<Slot> old = std::move(slots_);
  reserve(old.size());
  for (const Slot& slot : old) {
    if (slot.key != UINT64_MAX) {
      insert(static_cast<std::uint32_t>(slot.key >> 32), static_cast<std::uint32_t>(slot.key),
             slot.merge.rank, slot.merge.merged);
    }
  }
}

void MergeTable::insert(std::uint32_t left, std::uint32_t right, std::uint32_t rank,
                        std::uint32_t merged) {
  if (slots_.empty()) reserve(16);
  if ((used_ + 1) * 2 > slots_.size()) grow();
  const std::uint64_t key = pair_key(left, right);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = hash_pair(key) & mask;; i = (i + 1) & mask) {
    Slot& slot = slots_[i];
    if (slot.key == key || slot.key == UINT64_MAX) {
      if (slot.key == UINT64_MAX) ++used_;
      slot = Slot{key, {rank, merged}};
      return;
    }
  }
}

std::optional<MergeTable::Merge> MergeTable::find(std::uint32_t left, std::uint32_t right) const {
  if (slots_.empty()) return std::nullopt;
  const std::uint64_t key = pair_key(left, right);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = hash_pair(key) & mask;; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (slot.key == key) return slot.merge;
    if (slot.key == UINT64_MAX) return std::nullopt;
  }
}

Result<Bpe> Bpe::read(const json& model, const ModelLists& lists, bool bytes) {
  Bpe bpe;
  auto vocab = Vocabulary::read(lists, bytes, part_name);
  if (!vocab) return std::unexpected(vocab.error());
  bpe.vocab_ = std::move(*vocab);

  const auto text_member = [&](std::string_view name, std::string& out,
                               bool& present) -> Result<void> {
    const json* value = member(model, name);
    present = value != nullptr;
    if (!value) return {};
    if (!value->is_string())
      return malformed(part_name, "has a \"" + std::string(name) + "\" that is not a string");
    if (!bpe.vocab_.piece_form(value->get_ref<const std::string&>(), out))
      out = value->get<std::string>();
    return {};
  };
  if (auto r = text_member("continuing_subword_prefix", bpe.prefix_, bpe.has_prefix_); !r)
    return std::unexpected(r.error());
  if (auto r = text_member("end_of_word_suffix", bpe.suffix_, bpe.has_suffix_); !r)
    return std::unexpected(r.error());
  if (const json* unk = member(model, "unk_token")) {
    if (!unk->is_string()) return malformed(part_name, "has an \"unk_token\" that is not a string");
    bpe.unk_token_ = unk->get<std::string>();
  }
  for (auto [name, flag] : {std::pair<std::string_view, bool*>{"fuse_unk", &bpe.fuse_unk_},
                            {"byte_fallback", &bpe.byte_fallback_},
                            {"ignore_merges", &bpe.ignore_merges_}}) {
    auto value = bool_member(model, name, false, part_name);
    if (!value) return std::unexpected(value.error());
    *flag = *value;
  }
  if (const json* dropout = member(model, "dropout")) {
    // Dropout skips merges at random; only its absence encodes the same text the same way.
    if (!dropout->is_number() || dropout->get<double>() != 0.0) {
      return malformed(part_name, "uses \"dropout\", which is not supported");
    }
  }
  for (unsigned b = 0; b < 256; ++b) {
    const char byte = static_cast<char>(b);
    bpe.byte_ids_[b] = bytes ? bpe.vocab_.find(std::string_view(&byte, 1)) : std::nullopt;
  }

  if (!lists.has_merges && member(model, "merges")) {
    return malformed(part_name, "has \"merges\" that are not a list");
  }
  bpe.merges_.reserve(lists.merges.size());
  std::uint32_t rank = 0;
  std::string joined;
  const std::size_t cut =
      bpe.has_prefix_
          ? member(model, "continuing_subword_prefix")->get_ref<const std::string&>().size()
          : 0;
  for (const ModelLists::Merge& merge : lists.merges) {
    const std::string_view left = std::string_view(merge.tokens).substr(0, merge.left);
    const std::string_view right = std::string_view(merge.tokens).substr(merge.left);
    if (right.size() < cut) {
      return malformed(part_name, "has a merge whose second token lacks the subword prefix");
    }
    const auto a = bpe.vocab_.id_of(left), b = bpe.vocab_.id_of(right);
    std::optional<std::uint32_t> merged;
    if (cut == 0) {
      merged = bpe.vocab_.id_of(merge.tokens);
    } else {
      joined.assign(left).append(right.substr(cut));
      merged = bpe.vocab_.id_of(joined);
    }
    if (!a || !b || !merged) {
      const std::string missing = !a    ? std::string(left)
                                  : !b  ? std::string(right)
                                  : cut ? joined
                                        : merge.tokens;
      return malformed(part_name,
                       "has a merge of \"" + missing + "\", which is not in the vocabulary");
    }
    bpe.merges_.insert(*a, *b, rank++, *merged);
  }
  return bpe;
}

Result<void> Bpe::initial_symbols(std::string_view piece, ModelScratch& scratch) const {
  auto& symbols = scratch.symbols;
  symbols.clear();
  std::uint32_t at = 0;
  const auto add = [&](std::uint32_t id, std::uint32_t length) {
    const auto index = static_cast<std::int32_t>(symbols.size());
    symbols.push_back({id, index - 1, index + 1, at, length});
    at += length;
  };
  if (vocab_.bytes() && !has_prefix_ && !has_suffix_ &&
      std::all_of(piece.begin(), piece.end(),
                  [&](char c) { return byte_ids_[static_cast<unsigned char>(c)].has_value(); })) {
    for (const char c : piece) add(*byte_ids_[static_cast<unsigned char>(c)], 1);
    symbols.back().next = -1;
    return {};
  }
  // An unknown token waiting for its length to be known.
  bool unk = false;
  std::uint32_t unk_id = 0, unk_length = 0;
  std::string& key = scratch.key;
  std::vector<std::uint32_t> fallback;
  for (std::size_t i = 0; i < piece.size();) {
    const std::size_t end = vocab_.bytes() ? i + 1 : char_end(piece, i);
    const auto length = static_cast<std::uint32_t>(end - i);
    key.clear();
    if (i > 0 && has_prefix_) key.append(prefix_);
    key.append(piece.substr(i, end - i));
    if (end == piece.size() && has_suffix_) key.append(suffix_);
    i = end;
    if (const auto id = vocab_.find(key)) {
      if (unk) add(unk_id, unk_length);
      unk = false;
      add(*id, length);
      continue;
    }
    if (byte_fallback_ && vocab_.byte_fallback_ids(key, fallback)) {
      for (const std::uint32_t id : fallback) add(id, 1);
      continue;
    }
    if (!unk_token_) continue;  // without an unknown token the character is left out
    const auto known = vocab_.id_of(*unk_token_);
    if (!known) {
      return fail("the tokenizer's unknown token \"" + *unk_token_ + "\" is not in the vocabulary");
    }
    if (unk && fuse_unk_) {
      unk_length += length;
    } else {
      if (unk) add(unk_id, unk_length);
      unk = true;
      unk_id = *known;
      unk_length = length;
    }
  }
  if (unk) add(unk_id, unk_length);
  if (!symbols.empty()) symbols.back().next = -1;
  return {};
}

// The lowest-ranked pair first, the leftmost among equals; entries outdated by an earlier
// merge are recognised and dropped when they come up.
void Bpe::merge(ModelScratch& scratch) const {
  auto& symbols = scratch.symbols;
  auto& heap = scratch.heap;
  heap.clear();
  const auto push = [&](std::int32_t pos) {
    if (pos < 0) return;
    const auto& left = symbols[static_cast<std::size_t>(pos)];
    if (left.next < 0) return;
    if (const auto m = merges_.find(left.id, symbols[static_cast<std::size_t>(left.next)].id)) {
      heap.push_back({m->rank, static_cast<std::uint32_t>(pos), m->merged});
      std::push_heap(heap.begin(), heap.end(), later);
    }
  };
  for (std::size_t i = 0; i + 1 < symbols.size(); ++i) push(static_cast<std::int32_t>(i));
  while (!heap.empty()) {
    std::pop_heap(heap.begin(), heap.end(), later);
    const ModelScratch::Candidate top = heap.back();
    heap.pop_back();
    auto& left = symbols[top.pos];
    if (left.length == 0 || left.next < 0) continue;
    auto& right = symbols[static_cast<std::size_t>(left.next)];
    const auto now = merges_.find(left.id, right.id);
    if (!now || now->merged != top.merged) continue;
    left.id = top.merged;
    left.length += right.length;
    left.next = right.next;
    right.length = 0;
    if (left.next >= 0)
      symbols[static_cast<std::size_t>(left.next)].prev = static_cast<std::int32_t>(top.pos);
    push(left.prev);
    push(static_cast<std::int32_t>(top.pos));
  }
}

Result<void> Bpe::tokenize(std::string_view piece, std::vector<ModelToken>& out,
                           ModelScratch& scratch) const {
  if (piece.empty()) return {};
  const auto length = static_cast<std::uint32_t>(piece.size());
  if (ignore_merges_) {
    if (const auto id = vocab_.find(piece)) {
      out.push_back({*id, 0, length});
      return {};
    }
  }
  if (auto r = initial_symbols(piece, scratch); !r) return r;
  merge(scratch);
  for (const auto& symbol : scratch.symbols) {
    if (symbol.length == 0) continue;
    const std::uint32_t begin = std::min(symbol.begin, length);
    out.push_back({symbol.id, begin, std::min(begin + symbol.length, length)});
  }
  return {};
}

}  // namespace tessivo::tokenizer
