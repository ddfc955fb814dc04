// Values that stand alone: strings, integers, floats, dates and times.
#include <cmath>
#include <cstdlib>
#include <limits>

#include "base/utf.h"
#include "toml/reader.h"

namespace tessivo::toml {
namespace {

bool is_digit(int c) { return c >= '0' && c <= '9'; }

int digit_value(int c, int base) {
  int value = 99;
  if (c >= '0' && c <= '9') value = c - '0';
  if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
  if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
  return value < base ? value : -1;
}

std::string_view base_name(int base) {
  switch (base) {
    case 16:
      return "a hexadecimal digit";
    case 8:
      return "an octal digit";
    case 2:
      return "a binary digit";
    default:
      return "a digit";
  }
}

// magnitude * base + digit, or false on overflow.
bool accumulate(uint64_t& magnitude, int base, int digit) {
  constexpr uint64_t max = std::numeric_limits<uint64_t>::max();
  if (magnitude > (max - static_cast<uint64_t>(digit)) / static_cast<uint64_t>(base)) return false;
  magnitude = magnitude * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
  return true;
}

bool is_leap_year(unsigned year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

unsigned days_in_month(unsigned year, unsigned month) {
  constexpr unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2 && is_leap_year(year)) return 29;
  return days[month - 1];
}

std::string two_digits(unsigned value) {
  return {static_cast<char>('0' + value / 10 % 10), static_cast<char>('0' + value % 10)};
}

}  // namespace

double parse_float_text(std::string_view checked) {
  std::string digits;
  digits.reserve(checked.size());
  for (const char c : checked) {
    if (c != '_') digits += c;
  }
  return std::strtod(digits.c_str(), nullptr);
}

// ---- strings

bool Reader::read_string_value(Value& out) {
  const std::size_t start = pos_;
  const int quote = peek();
  const bool multiline = peek(1) == quote && peek(2) == quote;
  std::string text;
  bool ok = false;
  if (quote == '"') {
    ok = multiline ? read_multiline_basic_string(text) : read_basic_string(text);
  } else {
    ok = multiline ? read_multiline_literal_string(text) : read_literal_string(text);
  }
  if (!ok) return false;
  out = Value::string(std::move(text), {start, pos_});
  return true;
}

// One character of the content, copied as it is; `where` names the kind of string.
bool Reader::append_character(std::string& out, std::string_view where) {
  const int c = peek();
  if ((c < 0x20 && c != '\t') || c == 0x7F) return fail_control(pos_, where);
  const std::size_t length = char_length(pos_);
  if (length == 0) return fail_expected("a character", pos_);
  out.append(text_.substr(pos_, length));
  pos_ += length;
  return true;
}

bool Reader::read_basic_string(std::string& out) {
  ++pos_;
  while (true) {
    const int c = peek();
    if (c == '"') {
      ++pos_;
      return true;
    }
    if (c == -1 || c == '\n' || c == '\r') return fail_expected("`\"` to close the string", pos_);
    if (c == '\\') {
      if (!read_escape(out)) return false;
    } else if (!append_character(out, "a string")) {
      return false;
    }
  }
}

bool Reader::read_literal_string(std::string& out) {
  ++pos_;
  while (true) {
    const int c = peek();
    if (c == '\'') {
      ++pos_;
      return true;
    }
    if (c == -1 || c == '\n' || c == '\r') return fail_expected("`'` to close the string", pos_);
    if (!append_character(out, "a literal string")) return false;
  }
}

bool Reader::read_multiline_basic_string(std::string& out) {
  pos_ += 3;
  if (at_line_break()) pos_ += peek() == '\r' ? 2 : 1;
  while (true) {
    const int c = peek();
    if (c == -1) return fail_expected("`\"\"\"` to close the string", pos_);
    if (c == '"') {
      if (close_multiline(out, '"')) return true;
    } else if (c == '\\') {
      std::size_t after = pos_ + 1;
      while (after < text_.size() && (text_[after] == ' ' || text_[after] == '\t')) ++after;
      const bool line_end = after < text_.size() && (text_[after] == '\n' || text_[after] == '\r');
      if (line_end || after > pos_ + 1) {
        if (!read_line_ending_backslash()) return false;
      } else if (!read_escape(out)) {
        return false;
      }
    } else if (at_line_break()) {
      out.append(text_.substr(pos_, c == '\r' ? 2 : 1));
      pos_ += c == '\r' ? 2 : 1;
    } else if (!append_character(out, "a string")) {
      return false;
    }
  }
}

bool Reader::read_multiline_literal_string(std::string& out) {
  pos_ += 3;
  if (at_line_break()) pos_ += peek() == '\r' ? 2 : 1;
  while (true) {
    const int c = peek();
    if (c == -1) return fail_expected("`'''` to close the string", pos_);
    if (c == '\'') {
      if (close_multiline(out, '\'')) return true;
    } else if (at_line_break()) {
      out.append(text_.substr(pos_, c == '\r' ? 2 : 1));
      pos_ += c == '\r' ? 2 : 1;
    } else if (!append_character(out, "a literal string")) {
      return false;
    }
  }
}

// At a run of quotes: fewer than three belong to the content; three to five close the
// string, the ones before the last three belonging to the content.
bool Reader::close_multiline(std::string& out, char quote) {
  std::size_t run = 0;
  while (peek(run) == quote && run < 5) ++run;
  if (run < 3) {
    out.append(run, quote);
    pos_ += run;
    return false;
  }
  out.append(run - 3, quote);
  pos_ += run;
  return true;
}

// A backslash, blanks, a line break: the line break and all blanks and line breaks after it
// are dropped.
bool Reader::read_line_ending_backslash() {
  ++pos_;
  skip_blanks();
  if (!at_line_break()) return fail_expected("a line break after `\\` and blanks", pos_);
  while (true) {
    skip_blanks();
    if (!at_line_break()) return true;
    pos_ += peek() == '\r' ? 2 : 1;
  }
}

bool Reader::read_escape(std::string& out) {
  const std::size_t start = pos_;
  const int c = peek(1);
  char simple = 0;
  switch (c) {
    case 'b':
      simple = '\b';
      break;
    case 't':
      simple = '\t';
      break;
    case 'n':
      simple = '\n';
      break;
    case 'f':
      simple = '\f';
      break;
    case 'r':
      simple = '\r';
      break;
    case 'e':
      simple = '\x1B';
      break;
    case '"':
      simple = '"';
      break;
    case '\\':
      simple = '\\';
      break;
    default:
      break;
  }
  if (simple != 0) {
    out += simple;
    pos_ += 2;
    return true;
  }
  const int digits = c == 'x' ? 2 : c == 'u' ? 4 : c == 'U' ? 8 : 0;
  if (digits == 0) {
    if (c > 0x20 && c < 0x7F) {
      return fail("unknown escape sequence `\\" + std::string(1, static_cast<char>(c)) + "`",
                  {start, start + 2});
    }
    return fail_expected("an escape sequence after `\\`", start + 1);
  }
  pos_ += 2;
  uint32_t code = 0;
  for (int i = 0; i < digits; ++i) {
    const int digit = digit_value(peek(), 16);
    if (digit < 0) {
      return fail_expected(std::to_string(digits) + " hexadecimal digits after `\\" +
                               std::string(1, static_cast<char>(c)) + "`",
                           pos_);
    }
    code = code * 16 + static_cast<uint32_t>(digit);
    ++pos_;
  }
  if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
    return fail("the escape `" + std::string(text_.substr(start, pos_ - start)) +
                    "` is not a Unicode scalar value",
                {start, pos_});
  }
  append_utf8(out, static_cast<char32_t>(code));
  return true;
}

// ---- numbers

bool Reader::read_number_or_datetime(Value& out, std::string_view what) {
  const auto digit_at = [&](std::size_t i) { return is_digit(peek(i)); };
  if (digit_at(0) && digit_at(1) && digit_at(2) && digit_at(3) && peek(4) == '-') {
    return read_datetime(out);
  }
  if (digit_at(0) && digit_at(1) && peek(2) == ':') return read_local_time(out);
  return read_number(out, what);
}

// Digits of the base with single underscores between them; at least one digit.
bool Reader::scan_digits(int base) {
  if (digit_value(peek(), base) < 0) return fail_expected(base_name(base), pos_);
  while (true) {
    while (digit_value(peek(), base) >= 0) ++pos_;
    if (peek() != '_') return true;
    ++pos_;
    if (digit_value(peek(), base) < 0) {
      return fail_expected(std::string(base_name(base)) + " after `_`", pos_);
    }
  }
}

bool Reader::read_number(Value& out, std::string_view what) {
  const std::size_t start = pos_;
  const bool has_sign = peek() == '+' || peek() == '-';
  const bool negative = peek() == '-';
  if (has_sign) ++pos_;
  for (const std::string_view word : {"inf", "nan"}) {
    if (starts_with(word)) {
      pos_ += word.size();
      double value = word == "inf" ? std::numeric_limits<double>::infinity()
                                   : std::numeric_limits<double>::quiet_NaN();
      out = Value::floating(negative ? -value : value, {start, pos_});
      return true;
    }
  }
  if (!has_sign && peek() == '0' && (peek(1) == 'x' || peek(1) == 'o' || peek(1) == 'b')) {
    return read_radix_integer(out);
  }
  if (!is_digit(peek())) return fail_expected(has_sign ? "a digit after the sign" : what, pos_);
  const std::size_t digits_start = pos_;
  if (peek() == '0' && (is_digit(peek(1)) || peek(1) == '_')) {
    return fail("a decimal number cannot begin with a zero", {pos_, pos_ + 1});
  }
  if (!scan_digits(10)) return false;
  const std::size_t digits_end = pos_;
  bool is_float = false;
  if (peek() == '.') {
    ++pos_;
    is_float = true;
    if (!is_digit(peek())) return fail_expected("a digit after the decimal point", pos_);
    if (!scan_digits(10)) return false;
  }
  if (peek() == 'e' || peek() == 'E') {
    ++pos_;
    is_float = true;
    if (peek() == '+' || peek() == '-') ++pos_;
    if (!is_digit(peek())) return fail_expected("a digit in the exponent", pos_);
    if (!scan_digits(10)) return false;
  }
  const Range range{start, pos_};
  if (is_float) {
    const double value = parse_float_text(text_.substr(start, pos_ - start));
    if (std::isinf(value)) return fail("floating-point number overflowed", range);
    out = Value::floating(value, range);
    return true;
  }
  Integer number{negative, 0};
  for (std::size_t i = digits_start; i < digits_end; ++i) {
    if (text_[i] == '_') continue;
    if (!accumulate(number.magnitude, 10, text_[i] - '0')) {
      return fail("integer number overflowed", range);
    }
  }
  constexpr uint64_t negative_limit = uint64_t{1} << 63;
  if (negative && number.magnitude > negative_limit) {
    return fail("integer number overflowed", range);
  }
  out = Value::integer(number, range);
  return true;
}

bool Reader::read_radix_integer(Value& out) {
  const std::size_t start = pos_;
  const int base = peek(1) == 'x' ? 16 : peek(1) == 'o' ? 8 : 2;
  pos_ += 2;
  const std::size_t digits_start = pos_;
  if (digit_value(peek(), base) < 0) {
    return fail_expected(
        std::string(base_name(base)) + " after `" + std::string(text_.substr(start, 2)) + "`",
        pos_);
  }
  if (!scan_digits(base)) return false;
  const Range range{start, pos_};
  Integer number;
  for (std::size_t i = digits_start; i < pos_; ++i) {
    if (text_[i] == '_') continue;
    if (!accumulate(number.magnitude, base,
                    digit_value(static_cast<unsigned char>(text_[i]), base))) {
      return fail("integer number overflowed", range);
    }
  }
  out = Value::integer(number, range);
  return true;
}

// ---- dates and times

bool Reader::expect_char(char c, std::string_view what) {
  if (peek() != static_cast<unsigned char>(c)) return fail_expected(what, pos_);
  ++pos_;
  return true;
}

bool Reader::read_field(int digits, std::string_view what, unsigned& value) {
  value = 0;
  for (int i = 0; i < digits; ++i) {
    if (!is_digit(peek())) {
      return fail_expected(
          std::string(digits == 4 ? "four" : "two") + " digits of the " + std::string(what), pos_);
    }
    value = value * 10 + static_cast<unsigned>(peek() - '0');
    ++pos_;
  }
  return true;
}

bool Reader::check_field(unsigned value, unsigned low, unsigned high, std::string_view what,
                         std::size_t begin) {
  if (value >= low && value <= high) return true;
  return fail("expected " + std::string(what) + " from " + two_digits(low) + " to " +
                  two_digits(high) + ", found " + two_digits(value),
              {begin, begin + 2});
}

bool Reader::read_date(Date& date) {
  unsigned year = 0, month = 0, day = 0;
  if (!read_field(4, "year", year) || !expect_char('-', "`-` after the year")) return false;
  const std::size_t month_at = pos_;
  if (!read_field(2, "month", month) || !check_field(month, 1, 12, "a month", month_at)) {
    return false;
  }
  if (!expect_char('-', "`-` after the month")) return false;
  const std::size_t day_at = pos_;
  if (!read_field(2, "day", day) ||
      !check_field(day, 1, days_in_month(year, month), "a day", day_at)) {
    return false;
  }
  date = {static_cast<uint16_t>(year), static_cast<uint8_t>(month), static_cast<uint8_t>(day)};
  return true;
}

// HH:MM, then :SS and a fraction when written (seconds may be left out since TOML 1.1).
bool Reader::read_time(Time& time) {
  unsigned hour = 0, minute = 0, second = 0;
  const std::size_t hour_at = pos_;
  if (!read_field(2, "hour", hour) || !check_field(hour, 0, 23, "an hour", hour_at)) return false;
  if (!expect_char(':', "`:` after the hour")) return false;
  const std::size_t minute_at = pos_;
  if (!read_field(2, "minute", minute) || !check_field(minute, 0, 59, "a minute", minute_at)) {
    return false;
  }
  time = Time{static_cast<uint8_t>(hour), static_cast<uint8_t>(minute), 0, 0, 0};
  if (peek() != ':') return true;
  ++pos_;
  const std::size_t second_at = pos_;
  if (!read_field(2, "second", second) || !check_field(second, 0, 60, "a second", second_at)) {
    return false;
  }
  time.second = static_cast<uint8_t>(second);
  if (peek() != '.') return true;
  ++pos_;
  if (!is_digit(peek())) return fail_expected("a digit of the fraction after `.`", pos_);
  uint32_t scale = 100000000;
  for (; is_digit(peek()); ++pos_) {
    if (time.fraction_digits == 9) continue;
    time.nanosecond += static_cast<uint32_t>(peek() - '0') * scale;
    scale /= 10;
    ++time.fraction_digits;
  }
  return true;
}

bool Reader::read_offset(DateTime& moment) {
  const int c = peek();
  if (c == 'Z' || c == 'z') {
    ++pos_;
    moment.offset_sign = 'Z';
    return true;
  }
  if (c != '+' && c != '-') return true;
  ++pos_;
  unsigned hour = 0, minute = 0;
  const std::size_t hour_at = pos_;
  if (!read_field(2, "offset's hours", hour) ||
      !check_field(hour, 0, 23, "an offset's hours", hour_at) ||
      !expect_char(':', "`:` in the offset")) {
    return false;
  }
  const std::size_t minute_at = pos_;
  if (!read_field(2, "offset's minutes", minute) ||
      !check_field(minute, 0, 59, "an offset's minutes", minute_at)) {
    return false;
  }
  moment.offset_sign = static_cast<char>(c);
  moment.offset_minutes = static_cast<uint16_t>(hour * 60 + minute);
  return true;
}

bool Reader::read_datetime(Value& out) {
  const std::size_t start = pos_;
  DateTime moment;
  Date date;
  if (!read_date(date)) return false;
  moment.date = date;
  const int c = peek();
  // A blank separates date and time only when a time follows it.
  if (c == 'T' || c == 't' ||
      (c == ' ' && is_digit(peek(1)) && is_digit(peek(2)) && peek(3) == ':')) {
    ++pos_;
    Time time;
    if (!read_time(time)) return false;
    moment.time = time;
    if (!read_offset(moment)) return false;
  }
  out = Value::datetime(moment, {start, pos_});
  return true;
}

bool Reader::read_local_time(Value& out) {
  const std::size_t start = pos_;
  DateTime moment;
  Time time;
  if (!read_time(time)) return false;
  moment.time = time;
  out = Value::datetime(moment, {start, pos_});
  return true;
}

}  // namespace tessivo::toml
