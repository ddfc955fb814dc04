#include "toml/toml.h"

#include <algorithm>
#include <limits>

#include "base/utf.h"

namespace tessivo::toml {
namespace {

bool less_by_name(const Entry& entry, std::string_view name) { return entry.key.name < name; }

void append_two_digits(std::string& out, unsigned value) {
  out += static_cast<char>('0' + value / 10 % 10);
  out += static_cast<char>('0' + value % 10);
}

// True when every byte of the text belongs to a well-formed character.
bool is_valid_utf8(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t start = pos;
    if (next_code_point(text, pos) == 0xFFFD && text.substr(start, pos - start) != "\xEF\xBF\xBD") {
      return false;
    }
  }
  return true;
}

}  // namespace

std::optional<int64_t> Integer::to_signed() const {
  constexpr uint64_t max = std::numeric_limits<int64_t>::max();
  if (!negative) {
    if (magnitude > max) return std::nullopt;
    return static_cast<int64_t>(magnitude);
  }
  if (magnitude > max + 1) return std::nullopt;
  if (magnitude == max + 1) return std::numeric_limits<int64_t>::min();
  return -static_cast<int64_t>(magnitude);
}

std::optional<uint64_t> Integer::to_unsigned() const {
  if (negative) return std::nullopt;
  return magnitude;
}

std::string Integer::text() const {
  std::string digits;
  uint64_t rest = magnitude;
  do {
    digits += static_cast<char>('0' + rest % 10);
    rest /= 10;
  } while (rest != 0);
  if (negative) digits += '-';
  std::reverse(digits.begin(), digits.end());
  return digits;
}

std::string DateTime::text() const {
  std::string out;
  if (date) {
    append_two_digits(out, date->year / 100);
    append_two_digits(out, date->year % 100);
    out += '-';
    append_two_digits(out, date->month);
    out += '-';
    append_two_digits(out, date->day);
  }
  if (date && time) out += 'T';
  if (time) {
    append_two_digits(out, time->hour);
    out += ':';
    append_two_digits(out, time->minute);
    out += ':';
    append_two_digits(out, time->second);
    if (time->fraction_digits > 0) {
      out += '.';
      uint32_t scale = 100000000;
      for (int i = 0; i < time->fraction_digits; ++i, scale /= 10) {
        out += static_cast<char>('0' + time->nanosecond / scale % 10);
      }
    }
  }
  if (offset_sign == 'Z') {
    out += 'Z';
  } else if (offset_sign == '+' || offset_sign == '-') {
    out += offset_sign;
    append_two_digits(out, offset_minutes / 60);
    out += ':';
    append_two_digits(out, offset_minutes % 60);
  }
  return out;
}

Table::Table(TableOrigin origin) : origin_(origin) {}
Table::Table(Table&&) noexcept = default;
Table& Table::operator=(Table&&) noexcept = default;
Table::~Table() = default;

std::span<const Entry> Table::entries() const { return entries_; }
std::size_t Table::size() const { return entries_.size(); }
bool Table::empty() const { return entries_.empty(); }

const Entry* Table::find(std::string_view name) const {
  const auto it = std::lower_bound(entries_.begin(), entries_.end(), name, less_by_name);
  if (it == entries_.end() || it->key.name != name) return nullptr;
  return &*it;
}

Entry* Table::find(std::string_view name) {
  return const_cast<Entry*>(static_cast<const Table*>(this)->find(name));
}

Entry& Table::insert(Entry entry) {
  const auto it = std::lower_bound(entries_.begin(), entries_.end(), entry.key.name, less_by_name);
  return *entries_.insert(it, std::move(entry));
}

Value::Value() = default;
Value::Value(Value&&) noexcept = default;
Value& Value::operator=(Value&&) noexcept = default;
Value::~Value() = default;

bool Value::is_datetime() const {
  return kind_ == Kind::OffsetDateTime || kind_ == Kind::LocalDateTime ||
         kind_ == Kind::LocalDate || kind_ == Kind::LocalTime;
}

const std::string* Value::as_string() const { return kind_ == Kind::String ? &string_ : nullptr; }

std::optional<Integer> Value::as_integer() const {
  if (kind_ != Kind::Integer) return std::nullopt;
  return integer_;
}

std::optional<double> Value::as_float() const {
  if (kind_ != Kind::Float) return std::nullopt;
  return float_;
}

std::optional<bool> Value::as_bool() const {
  if (kind_ != Kind::Boolean) return std::nullopt;
  return boolean_;
}

const DateTime* Value::as_datetime() const { return is_datetime() ? &datetime_ : nullptr; }
const Array* Value::as_array() const { return kind_ == Kind::Array ? &array_ : nullptr; }
const Table* Value::as_table() const { return kind_ == Kind::Table ? &table_ : nullptr; }

Value Value::string(std::string text, Range range) {
  Value v;
  v.kind_ = Kind::String;
  v.range_ = range;
  v.string_ = std::move(text);
  return v;
}

Value Value::integer(Integer number, Range range) {
  Value v;
  v.kind_ = Kind::Integer;
  v.range_ = range;
  v.integer_ = number;
  if (v.integer_.magnitude == 0) v.integer_.negative = false;
  return v;
}

Value Value::floating(double number, Range range) {
  Value v;
  v.kind_ = Kind::Float;
  v.range_ = range;
  v.float_ = number;
  return v;
}

Value Value::boolean(bool flag, Range range) {
  Value v;
  v.kind_ = Kind::Boolean;
  v.range_ = range;
  v.boolean_ = flag;
  return v;
}

Value Value::datetime(const DateTime& moment, Range range) {
  Value v;
  v.range_ = range;
  v.datetime_ = moment;
  if (moment.date && moment.time) {
    v.kind_ = moment.offset_sign != 0 ? Kind::OffsetDateTime : Kind::LocalDateTime;
  } else {
    v.kind_ = moment.date ? Kind::LocalDate : Kind::LocalTime;
  }
  return v;
}

Value Value::array(Array elements, Range range) {
  Value v;
  v.kind_ = Kind::Array;
  v.range_ = range;
  v.array_ = std::move(elements);
  return v;
}

Value Value::table(Table table, Range range) {
  Value v;
  v.kind_ = Kind::Table;
  v.range_ = range;
  v.table_ = std::move(table);
  return v;
}

LineColumn line_column(std::string_view text, std::size_t offset) {
  if (text.empty()) return {1, offset + 1};
  const std::size_t target = std::min(offset, text.size() - 1);
  const std::size_t overshoot = offset - target;
  const std::size_t last_break =
      target == 0 ? std::string_view::npos : text.rfind('\n', target - 1);
  const std::size_t line_start = last_break == std::string_view::npos ? 0 : last_break + 1;
  const std::size_t line =
      1 + static_cast<std::size_t>(std::count(text.begin(), text.begin() + line_start, '\n'));
  const std::string_view through = text.substr(line_start, target - line_start + 1);
  const std::size_t column = is_valid_utf8(through) ? count_code_points(through) : through.size();
  return {line, column + overshoot};
}

}  // namespace tessivo::toml
