#include "tokenizer/vocabulary.h"

#include <functional>

#include "base/utf.h"
#include "tokenizer/pre_tokenizers.h"

namespace tessivo::tokenizer {
namespace {

std::size_t hash_key(std::string_view key) { return std::hash<std::string_view>{}(key); }

}  // namespace

std::string byte_fallback_token(unsigned char byte) {
  static constexpr char digits[] = "0123456789ABCDEF";
  return std::string("<0x") + digits[byte >> 4] + digits[byte & 15] + ">";
}

void TokenTable::reserve(std::size_t count) {
  std::size_t size = 16;
  while (size < count * 2) size *= 2;
  slots_.assign(size, Slot{0, 0, UINT32_MAX, 0});
  used_ = 0;
}

// The slot of the key, or the free one where it would go. The hash's low bits are kept to
// pass over most other keys without reading them.
std::size_t TokenTable::slot_of(std::string_view key, std::size_t hash) const {
  const std::size_t mask = slots_.size() - 1;
  const auto tag = static_cast<std::uint32_t>(hash);
  for (std::size_t i = (hash >> 32 ^ hash) & mask;; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (slot.id == UINT32_MAX) return i;
    if (slot.hash == tag && slot.length == key.size() &&
        std::string_view(keys_).substr(slot.offset, slot.length) == key)
      return i;
  }
}

void TokenTable::grow() {
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(old.size() * 2, Slot{0, 0, UINT32_MAX, 0});
  for (const Slot& slot : old) {
    if (slot.id == UINT32_MAX) continue;
    const std::string_view key = std::string_view(keys_).substr(slot.offset, slot.length);
    slots_[slot_of(key, hash_key(key))] = slot;
  }
}

void TokenTable::insert(std::string_view key, std::uint32_t id) {
  if (slots_.empty()) reserve(16);
  if ((used_ + 1) * 2 > slots_.size()) grow();
  const std::size_t hash = hash_key(key);
  Slot& slot = slots_[slot_of(key, hash)];
  if (slot.id != UINT32_MAX) return;
  slot = Slot{static_cast<std::uint32_t>(keys_.size()), static_cast<std::uint32_t>(key.size()), id,
              static_cast<std::uint32_t>(hash)};
  keys_.append(key);
  ++used_;
}

std::optional<std::uint32_t> TokenTable::find(std::string_view key) const {
  if (slots_.empty()) return std::nullopt;
  const Slot& slot = slots_[slot_of(key, hash_key(key))];
  if (slot.id == UINT32_MAX) return std::nullopt;
  return slot.id;
}

Result<Vocabulary> Vocabulary::read(const ModelLists& lists, bool bytes, std::string_view part) {
  if (!lists.has_vocab) return malformed(part, "lacks \"vocab\"");
  Vocabulary out;
  out.bytes_ = bytes;
  out.table_.reserve(lists.vocab.size());
  out.texts_.reserve(lists.vocab.size());
  std::string form;
  for (const auto& [key, id] : lists.vocab) {
    if (out.piece_form(key, form)) {
      out.table_.insert(form, id);
    } else {
      out.other_keys_.emplace(key, id);
    }
    if (id >= out.texts_.size()) out.texts_.resize(static_cast<std::size_t>(id) + 1);
    out.texts_[id] = {static_cast<std::uint32_t>(out.text_arena_.size()),
                      static_cast<std::uint32_t>(key.size())};
    out.text_arena_.append(key);
  }
  out.size_ = lists.vocab.size();
  return out;
}

bool Vocabulary::piece_form(std::string_view key, std::string& out) const {
  out.clear();
  if (!bytes_) {
    out.assign(key);
    return true;
  }
  for (std::size_t pos = 0; pos < key.size();) {
    const auto lead = static_cast<unsigned char>(key[pos]);
    // Printable ASCII stands for itself; everything else is decoded.
    const int byte = lead > ' ' && lead < 0x7F ? key[pos++] : char_byte(next_code_point(key, pos));
    if (byte < 0) return false;
    out.push_back(static_cast<char>(byte));
  }
  return true;
}

std::optional<std::uint32_t> Vocabulary::id_of(std::string_view token) const {
  thread_local std::string form;
  if (piece_form(token, form)) return table_.find(form);
  const auto it = other_keys_.find(std::string(token));
  if (it == other_keys_.end()) return std::nullopt;
  return it->second;
}

bool Vocabulary::byte_fallback_ids(std::string_view bytes, std::vector<std::uint32_t>& ids) const {
  ids.clear();
  for (const char c : bytes) {
    const auto id = id_of(byte_fallback_token(static_cast<unsigned char>(c)));
    if (!id) return false;
    ids.push_back(*id);
  }
  return true;
}

std::string_view Vocabulary::text(std::uint32_t id) const {
  if (id >= texts_.size()) return {};
  return std::string_view(text_arena_).substr(texts_[id].first, texts_[id].second);
}

}  // namespace tessivo::tokenizer
