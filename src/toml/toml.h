#pragma once
// The program's own TOML 1.1 reader. It turns a document into a tree in which every key and
// every value keeps the range of bytes it occupies in the text, so that a reader of the tree
// can point at the exact place of a mistake. The tree holds decoded data only; ranges are
// offsets into the text that was given to `parse` (a leading byte-order mark included).
//
// Reading never throws and never reads past the end of the text. A document that is not
// TOML 1.1 gives one `ParseError`: the first problem found, with its place.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tessivo::toml {

// Bytes [begin, end) of the text.
struct Range {
  std::size_t begin = 0;
  std::size_t end = 0;

  std::size_t size() const { return end - begin; }
  bool operator==(const Range&) const = default;
};

enum class Kind : uint8_t {
  String,
  Integer,
  Float,
  Boolean,
  OffsetDateTime,  // 1979-05-27T07:32:00Z
  LocalDateTime,   // 1979-05-27T07:32:00
  LocalDate,       // 1979-05-27
  LocalTime,       // 07:32:00
  Array,
  Table,
};

// An integer from -2^63 to 2^64-1, kept as sign and magnitude so that both ends fit.
// Zero is never negative ("-0" reads as 0).
struct Integer {
  bool negative = false;
  uint64_t magnitude = 0;

  std::optional<int64_t> to_signed() const;     // absent beyond the int64_t range
  std::optional<uint64_t> to_unsigned() const;  // absent for a negative number
  std::string text() const;                     // decimal, "-" in front when negative
  bool operator==(const Integer&) const = default;
};

struct Date {
  uint16_t year = 0;  // 0000 to 9999
  uint8_t month = 1;  // 1 to 12
  uint8_t day = 1;    // 1 to the length of the month (leap years counted)
  bool operator==(const Date&) const = default;
};

struct Time {
  uint8_t hour = 0;             // 0 to 23
  uint8_t minute = 0;           // 0 to 59
  uint8_t second = 0;           // 0 to 60 (a leap second); 0 when the seconds were left out
  uint32_t nanosecond = 0;      // the fraction, cut after nine digits
  uint8_t fraction_digits = 0;  // digits of the fraction that were written, at most 9
  bool operator==(const Time&) const = default;
};

// One of the four date and time kinds: OffsetDateTime has all three parts, LocalDateTime
// date and time, LocalDate the date, LocalTime the time.
struct DateTime {
  std::optional<Date> date;
  std::optional<Time> time;
  // For an offset date-time: 'Z' (written Z or z), '+' or '-' with offset_minutes (0 to
  // 23*60+59, the sign not included). 0 for the local kinds.
  char offset_sign = 0;
  uint16_t offset_minutes = 0;

  // The value in the form YYYY-MM-DDTHH:MM:SS[.fraction][Z|+HH:MM], with the parts that
  // the kind has: "T" between date and time, seconds always written, the fraction with the
  // digits that were written (up to nine).
  std::string text() const;
  bool operator==(const DateTime&) const = default;
};

// Where a table came from; tables of every origin hold keys the same way.
enum class TableOrigin : uint8_t {
  Root,          // the document's top level
  Header,        // [name]
  ArrayElement,  // one [[name]], an element of an array of tables
  Inline,        // { ... }; closed to any later addition
  Dotted,        // made by a dotted key such as a.b = 1 (a is such a table)
  Implicit,      // made as the parent of a header ([a.b] makes a), not defined itself
};

class Value;
struct Entry;

// Keys in ascending byte order of their names (the order of std::string comparison), each
// name at most once.
class Table {
 public:
  explicit Table(TableOrigin origin = TableOrigin::Root);
  Table(Table&&) noexcept;
  Table& operator=(Table&&) noexcept;
  ~Table();

  TableOrigin origin() const { return origin_; }
  std::span<const Entry> entries() const;
  std::size_t size() const;
  bool empty() const;
  // The entry with exactly this name, or nullptr.
  const Entry* find(std::string_view name) const;

 private:
  friend class Reader;
  Entry* find(std::string_view name);
  Entry& insert(Entry entry);  // the name must not be present yet

  TableOrigin origin_;
  std::vector<Entry> entries_;
};

struct Array {
  std::vector<Value> elements;  // in the order of the document
  bool of_tables = false;       // built by [[name]] headers: every element is a table
};

class Value {
 public:
  Value();
  Value(Value&&) noexcept;
  Value& operator=(Value&&) noexcept;
  ~Value();

  Kind kind() const { return kind_; }
  // The bytes of the value as written: a string with its quotes, an array from "[" to "]",
  // an inline table from "{" to "}". A table made by a header has the header's range
  // ("[name]", "[[name]]"), an array of tables the range of its first header; a table made
  // by a dotted key or as the parent of a header has the range of that part of the key,
  // until a header defines it. The root covers the text.
  Range range() const { return range_; }
  bool is_datetime() const;

  // Each gives the content when the value is of that kind, and nothing otherwise. Strings
  // are UTF-8 with every escape resolved; a multi-line string keeps its line breaks as
  // written (LF or CR LF).
  const std::string* as_string() const;
  std::optional<Integer> as_integer() const;
  std::optional<double> as_float() const;
  std::optional<bool> as_bool() const;
  const DateTime* as_datetime() const;  // any of the four date and time kinds
  const Array* as_array() const;
  const Table* as_table() const;

  static Value string(std::string text, Range range);
  static Value integer(Integer number, Range range);
  static Value floating(double number, Range range);
  static Value boolean(bool flag, Range range);
  static Value datetime(const DateTime& moment, Range range);  // kind from its parts
  static Value array(Array elements, Range range);
  static Value table(Table table, Range range);

 private:
  friend class Reader;

  Kind kind_ = Kind::Boolean;
  Range range_;
  bool boolean_ = false;
  double float_ = 0;
  Integer integer_;
  DateTime datetime_;
  std::string string_;
  Array array_;
  Table table_;
};

struct Key {
  std::string name;  // decoded: escapes resolved, quotes dropped
  Range range;       // as written, with its quotes; for a dotted key, this part alone
};

struct Entry {
  Key key;
  Value value;
};

struct Document {
  // A table of origin Root whose range covers the whole text.
  Value root = Value::table(Table(TableOrigin::Root), {});
  const Table& table() const { return *root.as_table(); }
};

struct ParseError {
  // What was expected and what was found, such as "expected `=` after a key, found `:`".
  // A key written twice and a table defined twice give "duplicate key"; an integer beyond
  // -2^63..2^64-1 "integer number overflowed"; a float beyond the double range that is not
  // written as inf "floating-point number overflowed".
  std::string message;
  // The place: the key, the value or the character where the problem was found; an empty
  // range at the end of the text when the text ended too soon.
  Range range;
};

// Tables and arrays nest at most this deep (each array and each table is one level, the
// root is level 0); deeper documents are refused.
inline constexpr std::size_t max_depth = 128;

std::expected<Document, ParseError> parse(std::string_view text);

// 1-based line and column of a byte offset, for showing a place to a person. Lines are
// counted at line feeds. The column counts the characters (code points) from the start of
// the line through the byte at the offset; when those bytes are not valid UTF-8 (the offset
// inside or at the start of a character of several bytes) it counts bytes instead. An
// offset at or past the end counts as the last byte plus the overshoot; an empty text gives
// line 1, column offset + 1. A leading byte-order mark is a character like any other.
struct LineColumn {
  std::size_t line = 1;
  std::size_t column = 1;
  bool operator==(const LineColumn&) const = default;
};
LineColumn line_column(std::string_view text, std::size_t offset);

}  // namespace tessivo::toml
