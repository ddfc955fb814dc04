#include "toml/reader.h"

#include <cctype>
#include <new>
#include <stdexcept>

#include "base/utf.h"

namespace tessivo::toml {
namespace {

constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

bool is_bare_key_char(int c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-';
}

bool is_word_char(int c) { return is_bare_key_char(c) || c == '.' || c == '+' || c == ':'; }

std::string hex_byte(unsigned char byte) {
  constexpr char digits[] = "0123456789ABCDEF";
  return {'0', 'x', digits[byte >> 4], digits[byte & 15]};
}

std::string code_point_name(char32_t cp) {
  constexpr char digits[] = "0123456789ABCDEF";
  std::string hex;
  for (int shift = cp > 0xFFFF ? 20 : 12; shift >= 0; shift -= 4) hex += digits[(cp >> shift) & 15];
  return "U+" + hex;
}

}  // namespace

std::expected<Document, ParseError> parse(std::string_view text) {
  try {
    return Reader(text).run();
  } catch (const std::bad_alloc&) {
    return std::unexpected(ParseError{"the document is too large to be read", {0, 0}});
  } catch (const std::length_error&) {
    return std::unexpected(ParseError{"the document is too large to be read", {0, 0}});
  }
}

std::expected<Document, ParseError> Reader::run() {
  root_ = Value::table(Table(TableOrigin::Root), {0, text_.size()});
  section_ = &root_.table_;
  if (!read_document()) return std::unexpected(std::move(*error_));
  return Document{std::move(root_)};
}

// ---- cursor and errors

int Reader::peek(std::size_t ahead) const {
  const std::size_t at = pos_ + ahead;
  if (at >= text_.size()) return -1;
  return static_cast<unsigned char>(text_[at]);
}

bool Reader::at_line_break() const { return peek() == '\n' || (peek() == '\r' && peek(1) == '\n'); }

std::size_t Reader::char_length(std::size_t at) const {
  if (at >= text_.size()) return 0;
  if (static_cast<unsigned char>(text_[at]) < 0x80) return 1;
  std::size_t next = at;
  const char32_t cp = next_code_point(text_, next);
  if (cp == 0xFFFD && text_.substr(at, next - at) != "\xEF\xBF\xBD") return 0;
  return next - at;
}

bool Reader::fail(std::string message, Range range) {
  if (!error_) error_ = ParseError{std::move(message), range};
  return false;
}

bool Reader::fail_expected(std::string_view what, std::size_t at) {
  if (at < text_.size() && char_length(at) == 0) {
    return fail("invalid UTF-8 (byte " + hex_byte(static_cast<unsigned char>(text_[at])) + ")",
                {at, at + 1});
  }
  return fail("expected " + std::string(what) + ", found " + describe(at), char_range(at));
}

bool Reader::fail_control(std::size_t at, std::string_view where) {
  const auto byte = static_cast<unsigned char>(text_[at]);
  return fail(
      "the control character " + code_point_name(byte) + " is not allowed in " + std::string(where),
      {at, at + 1});
}

bool Reader::fail_too_deep(Range range) {
  return fail("tables and arrays nest more than " + std::to_string(max_depth) + " levels deep",
              range);
}

Range Reader::char_range(std::size_t at) const {
  if (at >= text_.size()) return {text_.size(), text_.size()};
  if (text_[at] == '\r' && at + 1 < text_.size() && text_[at + 1] == '\n') return {at, at + 2};
  const std::size_t length = char_length(at);
  return {at, at + (length == 0 ? 1 : length)};
}

std::string Reader::describe(std::size_t at) const {
  if (at >= text_.size()) return "the end of the document";
  const auto c = static_cast<unsigned char>(text_[at]);
  if (c == '\n' || (c == '\r' && at + 1 < text_.size() && text_[at + 1] == '\n')) {
    return "a line break";
  }
  if (c == '\r') return "a carriage return without a line feed";
  if (c == ' ') return "a blank";
  if (c == '\t') return "a tab";
  if (c < 0x20 || c == 0x7F) return "the control character " + code_point_name(c);
  if (c == '`') return "a backquote";
  if (c < 0x80) {
    // A word is shown whole: "found `tru`" says more than "found `t`".
    std::size_t end = at;
    if (std::isalnum(c)) {
      while (end < text_.size() && end - at < 32 &&
             is_word_char(static_cast<unsigned char>(text_[end]))) {
        ++end;
      }
    } else {
      end = at + 1;
    }
    return "`" + std::string(text_.substr(at, end - at)) + "`";
  }
  std::size_t next = at;
  const char32_t cp = next_code_point(text_, next);
  return "`" + std::string(text_.substr(at, next - at)) + "` (" + code_point_name(cp) + ")";
}

// ---- blanks, comments, line breaks

void Reader::skip_blanks() {
  while (peek() == ' ' || peek() == '\t') ++pos_;
}

bool Reader::skip_comment() {
  ++pos_;  // '#'
  while (!at_end()) {
    const int c = peek();
    if (c == '\n' || (c == '\r' && peek(1) == '\n')) return true;
    if ((c < 0x20 && c != '\t') || c == 0x7F) return fail_control(pos_, "a comment");
    if (c < 0x80) {
      ++pos_;
      continue;
    }
    const std::size_t length = char_length(pos_);
    if (length == 0) return fail_expected("a character", pos_);
    pos_ += length;
  }
  return true;
}

bool Reader::skip_space_comments_and_breaks() {
  while (true) {
    skip_blanks();
    if (peek() == '#') {
      if (!skip_comment()) return false;
    } else if (peek() == '\n') {
      ++pos_;
    } else if (peek() == '\r' && peek(1) == '\n') {
      pos_ += 2;
    } else {
      return true;
    }
  }
}

bool Reader::end_line(std::string_view after) {
  skip_blanks();
  if (peek() == '#' && !skip_comment()) return false;
  if (at_end()) return true;
  if (peek() == '\n') {
    ++pos_;
    return true;
  }
  if (peek() == '\r' && peek(1) == '\n') {
    pos_ += 2;
    return true;
  }
  std::string what = "a line break or a comment";
  if (!after.empty()) what += " " + std::string(after);
  return fail_expected(what, pos_);
}

// ---- document, keys and sections

bool Reader::read_document() {
  if (text_.starts_with(byte_order_mark)) pos_ = byte_order_mark.size();
  while (true) {
    skip_blanks();
    if (at_end()) return true;
    const int c = peek();
    if (c == '[') {
      if (!read_header() || !end_line("after the table header")) return false;
    } else if (c == '#' || c == '\n' || c == '\r') {
      if (!end_line("")) return false;
    } else {
      if (!read_key_value(*section_, section_depth_, "a key") || !end_line("after the value")) {
        return false;
      }
    }
  }
}

bool Reader::read_key(std::vector<Key>& parts, std::string_view what) {
  while (true) {
    skip_blanks();
    Key key;
    if (!read_simple_key(key, parts.empty() ? what : "a key after `.`")) return false;
    parts.push_back(std::move(key));
    skip_blanks();
    if (peek() != '.') return true;
    ++pos_;
  }
}

bool Reader::read_simple_key(Key& key, std::string_view what) {
  const std::size_t start = pos_;
  const int c = peek();
  if (is_bare_key_char(c)) {
    while (is_bare_key_char(peek())) ++pos_;
    key.name = std::string(text_.substr(start, pos_ - start));
  } else if (c == '"' || c == '\'') {
    if (peek(1) == c && peek(2) == c) {
      return fail("a key cannot be a multi-line string", {start, start + 3});
    }
    if (!(c == '"' ? read_basic_string(key.name) : read_literal_string(key.name))) return false;
  } else {
    return fail_expected(what, pos_);
  }
  key.range = {start, pos_};
  return true;
}

bool Reader::read_key_value(Table& table, std::size_t depth, std::string_view what) {
  std::vector<Key> parts;
  if (!read_key(parts, what)) return false;
  if (peek() != '=') return fail_expected("`=` after the key", pos_);
  ++pos_;
  skip_blanks();
  Table* target = &table;
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    if (!descend_dotted(target, parts[i], depth)) return false;
  }
  Key& last = parts.back();
  if (target->find(last.name) != nullptr) return fail("duplicate key", last.range);
  Value value;
  if (!read_value(value, depth + 1, "a value")) return false;
  target->insert(Entry{std::move(last), std::move(value)});
  return true;
}

// A dotted key goes into tables that dotted keys made, or that only stand as the parents of
// headers; a table defined by a header, an inline table or any other value is closed to it.
bool Reader::descend_dotted(Table*& table, const Key& part, std::size_t& depth) {
  if (++depth > max_depth) return fail_too_deep(part.range);
  Entry* entry = table->find(part.name);
  if (entry == nullptr) {
    entry = &table->insert(Entry{part, Value::table(Table(TableOrigin::Dotted), part.range)});
  } else if (entry->value.kind_ != Kind::Table) {
    return fail("duplicate key", part.range);
  }
  Table& child = entry->value.table_;
  // Once a dotted key has added to it, a header may no longer define it.
  if (child.origin_ == TableOrigin::Implicit) child.origin_ = TableOrigin::Dotted;
  if (child.origin_ != TableOrigin::Dotted) return fail("duplicate key", part.range);
  table = &child;
  return true;
}

bool Reader::read_header() {
  const std::size_t start = pos_;
  ++pos_;
  const bool array = peek() == '[';
  if (array) ++pos_;
  std::vector<Key> parts;
  if (!read_key(parts, "a key")) return false;
  if (peek() != ']') {
    return fail_expected(array ? "`]]` to close the header" : "`]` to close the header", pos_);
  }
  ++pos_;
  if (array) {
    if (peek() != ']') return fail_expected("a second `]` to close the header", pos_);
    ++pos_;
  }
  return open_section(parts, array, {start, pos_});
}

bool Reader::open_section(std::vector<Key>& parts, bool array, Range header) {
  Table* table = &root_.table_;
  std::size_t depth = 0;
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    if (!descend_header(table, parts[i], depth)) return false;
  }
  Key& last = parts.back();
  if (++depth > max_depth) return fail_too_deep(last.range);
  Entry* entry = table->find(last.name);
  if (array) {
    if (++depth > max_depth) return fail_too_deep(last.range);
    if (entry == nullptr) {
      Array tables;
      tables.of_tables = true;
      entry = &table->insert(Entry{last, Value::array(std::move(tables), header)});
    } else if (entry->value.kind_ != Kind::Array || !entry->value.array_.of_tables) {
      return fail("duplicate key", last.range);
    }
    auto& elements = entry->value.array_.elements;
    elements.push_back(Value::table(Table(TableOrigin::ArrayElement), header));
    section_ = &elements.back().table_;
  } else {
    if (entry == nullptr) {
      entry = &table->insert(Entry{last, Value::table(Table(TableOrigin::Header), header)});
    } else if (entry->value.kind_ == Kind::Table &&
               entry->value.table_.origin_ == TableOrigin::Implicit) {
      entry->value.table_.origin_ = TableOrigin::Header;
      entry->value.range_ = header;
      entry->key.range = last.range;
    } else {
      return fail("duplicate key", last.range);
    }
    section_ = &entry->value.table_;
  }
  section_depth_ = depth;
  return true;
}

// A header passes through any table but an inline one, and through an array of tables
// into its last element.
bool Reader::descend_header(Table*& table, const Key& part, std::size_t& depth) {
  if (++depth > max_depth) return fail_too_deep(part.range);
  Entry* entry = table->find(part.name);
  if (entry == nullptr) {
    entry = &table->insert(Entry{part, Value::table(Table(TableOrigin::Implicit), part.range)});
  }
  Value& value = entry->value;
  if (value.kind_ == Kind::Table && value.table_.origin_ != TableOrigin::Inline) {
    table = &value.table_;
    return true;
  }
  if (value.kind_ == Kind::Array && value.array_.of_tables) {
    if (++depth > max_depth) return fail_too_deep(part.range);
    table = &value.array_.elements.back().table_;
    return true;
  }
  return fail("duplicate key", part.range);
}

// ---- values with structure

bool Reader::read_value(Value& out, std::size_t depth, std::string_view what) {
  const int c = peek();
  if (c == '"' || c == '\'') return read_string_value(out);
  if (c == '[') return read_array(out, depth);
  if (c == '{') return read_inline_table(out, depth);
  if (c == 't' || c == 'f') return read_boolean(out, what);
  if ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == 'i' || c == 'n') {
    return read_number_or_datetime(out, what);
  }
  return fail_expected(what, pos_);
}

bool Reader::read_boolean(Value& out, std::string_view what) {
  const std::size_t start = pos_;
  for (const bool flag : {true, false}) {
    const std::string_view word = flag ? "true" : "false";
    if (starts_with(word) && !is_bare_key_char(peek(word.size()))) {
      pos_ += word.size();
      out = Value::boolean(flag, {start, pos_});
      return true;
    }
  }
  return fail_expected(what, pos_);
}

bool Reader::read_array(Value& out, std::size_t depth) {
  const std::size_t start = pos_;
  if (depth > max_depth) return fail_too_deep({start, start + 1});
  ++pos_;
  Array array;
  while (true) {
    if (!skip_space_comments_and_breaks()) return false;
    if (peek() == ']') break;
    Value element;
    if (!read_value(element, depth + 1, "a value or `]`")) return false;
    array.elements.push_back(std::move(element));
    if (!skip_space_comments_and_breaks()) return false;
    if (peek() == ',') {
      ++pos_;
      continue;
    }
    if (peek() == ']') break;
    return fail_expected("`,` or `]` after an element of the array", pos_);
  }
  ++pos_;
  out = Value::array(std::move(array), {start, pos_});
  return true;
}

bool Reader::read_inline_table(Value& out, std::size_t depth) {
  const std::size_t start = pos_;
  if (depth > max_depth) return fail_too_deep({start, start + 1});
  ++pos_;
  Table table(TableOrigin::Inline);
  while (true) {
    if (!skip_space_comments_and_breaks()) return false;
    if (peek() == '}') break;
    if (!read_key_value(table, depth, "a key or `}`")) return false;
    if (!skip_space_comments_and_breaks()) return false;
    if (peek() == ',') {
      ++pos_;
      continue;
    }
    if (peek() == '}') break;
    return fail_expected("`,` or `}` after a value of the inline table", pos_);
  }
  ++pos_;
  out = Value::table(std::move(table), {start, pos_});
  return true;
}

}  // namespace tessivo::toml
