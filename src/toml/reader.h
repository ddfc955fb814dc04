#pragma once
// The inside of the TOML reader: a cursor over the text that builds the tree as it goes.
// reader.cpp holds the document's structure (lines, keys, headers, arrays, inline tables),
// scalars.cpp the values that stand alone (strings, numbers, dates and times). Every step
// returns false once the first error is recorded; nothing here throws.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "toml/toml.h"

namespace tessivo::toml {

class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}
  std::expected<Document, ParseError> run();

 private:
  // Cursor.
  bool at_end() const { return pos_ >= text_.size(); }
  // The byte `ahead` places on, or -1 past the end.
  int peek(std::size_t ahead = 0) const;
  bool at_line_break() const;
  bool starts_with(std::string_view word) const { return text_.substr(pos_).starts_with(word); }
  // Length of the well-formed UTF-8 character at `at`, or 0.
  std::size_t char_length(std::size_t at) const;

  // Errors: the first one is kept.
  bool fail(std::string message, Range range);
  // "expected <what>, found <the character at `at`>", placed at that character.
  bool fail_expected(std::string_view what, std::size_t at);
  bool fail_control(std::size_t at, std::string_view where);
  bool fail_too_deep(Range range);
  Range char_range(std::size_t at) const;
  std::string describe(std::size_t at) const;

  // Blanks, comments and line breaks.
  void skip_blanks();
  bool skip_comment();  // at "#": up to the line break, which stays
  bool skip_space_comments_and_breaks();
  bool end_line(std::string_view after);

  // Structure (reader.cpp).
  bool read_document();
  bool read_key(std::vector<Key>& parts, std::string_view what);
  bool read_simple_key(Key& key, std::string_view what);
  bool read_key_value(Table& table, std::size_t depth, std::string_view what);
  bool descend_dotted(Table*& table, const Key& part, std::size_t& depth);
  bool read_header();
  bool open_section(std::vector<Key>& parts, bool array, Range header);
  bool descend_header(Table*& table, const Key& part, std::size_t& depth);
  bool read_value(Value& out, std::size_t depth, std::string_view what);
  bool read_array(Value& out, std::size_t depth);
  bool read_inline_table(Value& out, std::size_t depth);
  bool read_boolean(Value& out, std::string_view what);

  // Strings (scalars.cpp).
  bool read_string_value(Value& out);
  bool read_basic_string(std::string& out);
  bool read_literal_string(std::string& out);
  bool read_multiline_basic_string(std::string& out);
  bool read_multiline_literal_string(std::string& out);
  bool read_escape(std::string& out);
  bool read_line_ending_backslash();
  bool append_character(std::string& out, std::string_view where);
  // Closing quotes of a multi-line string: up to two more quotes belong to the content.
  bool close_multiline(std::string& out, char quote);

  // Numbers, dates and times (scalars.cpp).
  bool read_number_or_datetime(Value& out, std::string_view what);
  bool read_number(Value& out, std::string_view what);
  bool read_radix_integer(Value& out);
  bool scan_digits(int base);
  bool read_datetime(Value& out);
  bool read_local_time(Value& out);
  bool read_date(Date& date);
  bool read_time(Time& time);
  bool read_offset(DateTime& moment);
  bool read_field(int digits, std::string_view what, unsigned& value);
  bool check_field(unsigned value, unsigned low, unsigned high, std::string_view what,
                   std::size_t begin);
  bool expect_char(char c, std::string_view what);

  std::string_view text_;
  std::size_t pos_ = 0;
  std::optional<ParseError> error_;
  Value root_;
  Table* section_ = nullptr;  // where key/value lines go: the root or the last header's table
  std::size_t section_depth_ = 0;
};

// The one way floats are converted: std::strtod (the program never changes the C locale) on
// a token whose syntax is already checked, with the underscores taken out. Gives the
// nearest double, an infinity when the number is too large.
double parse_float_text(std::string_view checked);

}  // namespace tessivo::toml
