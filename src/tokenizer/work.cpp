#include "tokenizer/work.h"

namespace tessivo::tokenizer {
namespace {

bool continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

std::size_t char_start(std::string_view text, std::size_t pos) {
  while (pos > 0 && continuation(text[pos])) --pos;
  return pos;
}

std::size_t char_end(std::string_view text, std::size_t pos) {
  ++pos;
  while (pos < text.size() && continuation(text[pos])) ++pos;
  return pos;
}

ByteRange Work::origin(std::size_t pos) const {
  if (owned_) return origins_[pos];
  return {base_ + char_start(slice_, pos), base_ + char_end(slice_, pos)};
}

ByteRange Work::original(std::size_t begin, std::size_t end) const {
  return {origin(begin).start, origin(end - 1).end};
}

void Work::replace(std::string text, std::vector<ByteRange> origins) {
  storage_ = std::move(text);
  origins_ = std::move(origins);
  owned_ = true;
}

void Rebuilder::copy(std::size_t begin, std::size_t end) {
  const std::string_view old = work_.text();
  text_.append(old.substr(begin, end - begin));
  for (std::size_t i = begin; i < end;) {
    const std::size_t next = char_end(old, i);
    const ByteRange from = work_.origin(i);
    origins_.insert(origins_.end(), next - i, from);
    i = next;
  }
}

void Rebuilder::insert(std::string_view bytes, std::size_t pos) {
  insert(bytes, work_.origin(pos));
}

void Rebuilder::insert(std::string_view bytes, ByteRange origin) {
  text_.append(bytes);
  origins_.insert(origins_.end(), bytes.size(), origin);
}

}  // namespace tessivo::tokenizer
