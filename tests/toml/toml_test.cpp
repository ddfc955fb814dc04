#include "toml/toml.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

namespace tessivo::toml {
namespace {

std::string_view slice(std::string_view text, Range range) {
  return text.substr(range.begin, range.end - range.begin);
}

// A step of a path: a key name or an array index.
using Step = std::variant<const char*, std::size_t>;

// The entry or array element at the path; the last step gives the key (nullptr for an index).
struct Found {
  const Key* key = nullptr;
  const Value* value = nullptr;
};

Found find(const Document& document, std::initializer_list<Step> path) {
  Found found{nullptr, &document.root};
  for (const Step& step : path) {
    if (found.value == nullptr) return {};
    if (const auto* name = std::get_if<const char*>(&step)) {
      const Table* table = found.value->as_table();
      const Entry* entry = table ? table->find(*name) : nullptr;
      if (entry == nullptr) return {};
      found = {&entry->key, &entry->value};
    } else {
      const Array* array = found.value->as_array();
      const std::size_t index = std::get<std::size_t>(step);
      if (array == nullptr || index >= array->elements.size()) return {};
      found = {nullptr, &array->elements[index]};
    }
  }
  return found;
}

Document parse_ok(std::string_view text) {
  auto document = parse(text);
  EXPECT_TRUE(document.has_value()) << (document ? "" : document.error().message);
  return document ? std::move(*document) : Document{};
}

// ---- ranges

constexpr std::string_view ranges_text =
    "title = \"T\" # comment\n"
    "a.'b c'.\"d\" = 0x1F\n"
    "list = [ 1, [2.5], 'x' ]\n"
    "point = { x = 1, y.z = true }\n"
    "[server]\n"
    "when = 1979-05-27T07:32:00Z\n"
    "[[items]]\n"
    "name = \"\"\"multi\nline\"\"\"\n"
    "[[items]]\n"
    "[deep.er]\n";

struct RangeCase {
  const char* name;
  std::initializer_list<Step> path;
  const char* key;  // nullptr for array elements
  const char* value;
};

TEST(TomlRanges, KeysAndValuesKeepTheirBytes) {
  const Document document = parse_ok(ranges_text);
  const RangeCase cases[] = {
      {"basic string", {"title"}, "title", "\"T\""},
      {"dotted first part", {"a"}, "a", "a"},
      {"dotted literal part", {"a", "b c"}, "'b c'", "'b c'"},
      {"dotted last part", {"a", "b c", "d"}, "\"d\"", "0x1F"},
      {"array", {"list"}, "list", "[ 1, [2.5], 'x' ]"},
      {"array element", {"list", std::size_t{1}}, nullptr, "[2.5]"},
      {"nested element", {"list", std::size_t{1}, std::size_t{0}}, nullptr, "2.5"},
      {"literal element", {"list", std::size_t{2}}, nullptr, "'x'"},
      {"inline table", {"point"}, "point", "{ x = 1, y.z = true }"},
      {"inline dotted", {"point", "y", "z"}, "z", "true"},
      {"header table", {"server"}, "server", "[server]"},
      {"datetime", {"server", "when"}, "when", "1979-05-27T07:32:00Z"},
      {"array of tables", {"items"}, "items", "[[items]]"},
      {"first element", {"items", std::size_t{0}}, nullptr, "[[items]]"},
      {"multi-line string", {"items", std::size_t{0}, "name"}, "name", "\"\"\"multi\nline\"\"\""},
      {"implicit parent", {"deep"}, "deep", "deep"},
      {"header below it", {"deep", "er"}, "er", "[deep.er]"},
  };
  for (const RangeCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Found found = find(document, c.path);
    ASSERT_NE(found.value, nullptr);
    EXPECT_EQ(slice(ranges_text, found.value->range()), c.value);
    if (c.key != nullptr) {
      ASSERT_NE(found.key, nullptr);
      EXPECT_EQ(slice(ranges_text, found.key->range), c.key);
    }
  }
  EXPECT_EQ(document.root.range(), (Range{0, ranges_text.size()}));
  // The second [[items]] header is the range of the second element.
  const Found second = find(document, {"items", std::size_t{1}});
  ASSERT_NE(second.value, nullptr);
  EXPECT_EQ(second.value->range().begin, ranges_text.rfind("[[items]]"));
}

TEST(TomlRanges, HeaderThatDefinesAnImplicitTableTakesItsPlace) {
  constexpr std::string_view text = "[a.b]\nx = 1\n[a]\ny = 2\n";
  const Document document = parse_ok(text);
  const Found a = find(document, {"a"});
  ASSERT_NE(a.value, nullptr);
  EXPECT_EQ(a.value->as_table()->origin(), TableOrigin::Header);
  EXPECT_EQ(a.value->range(), (Range{12, 15}));
  EXPECT_EQ(a.key->range, (Range{13, 14}));
}

TEST(TomlTree, KindsOriginsAndKeyOrder) {
  const Document document = parse_ok(
      "z = 1\nB = 1.5\nb = true\n\"\xC3\xA9\" = 'x'\n_ = 1979-05-27\nt = 07:32\n"
      "d = 1979-05-27T07:32:00\no = 1979-05-27T07:32:00+01:00\n"
      "dot.ted = 1\ninl = {}\n[h]\n[[arr]]\n[im.plicit]\n");
  std::string order;
  for (const Entry& entry : document.table().entries()) order += entry.key.name + " ";
  // Byte order: upper case before "_" before lower case before non-ASCII.
  EXPECT_EQ(order, "B _ arr b d dot h im inl o t z \xC3\xA9 ");

  const auto kind = [&](const char* name) { return find(document, {name}).value->kind(); };
  EXPECT_EQ(kind("z"), Kind::Integer);
  EXPECT_EQ(kind("B"), Kind::Float);
  EXPECT_EQ(kind("b"), Kind::Boolean);
  EXPECT_EQ(kind("\xC3\xA9"), Kind::String);
  EXPECT_EQ(kind("_"), Kind::LocalDate);
  EXPECT_EQ(kind("t"), Kind::LocalTime);
  EXPECT_EQ(kind("d"), Kind::LocalDateTime);
  EXPECT_EQ(kind("o"), Kind::OffsetDateTime);
  EXPECT_EQ(kind("arr"), Kind::Array);
  EXPECT_TRUE(find(document, {"o"}).value->is_datetime());
  EXPECT_FALSE(find(document, {"z"}).value->is_datetime());
  EXPECT_TRUE(find(document, {"arr"}).value->as_array()->of_tables);

  const auto origin = [&](std::initializer_list<Step> path) {
    return find(document, path).value->as_table()->origin();
  };
  EXPECT_EQ(document.table().origin(), TableOrigin::Root);
  EXPECT_EQ(origin({"dot"}), TableOrigin::Dotted);
  EXPECT_EQ(origin({"inl"}), TableOrigin::Inline);
  EXPECT_EQ(origin({"h"}), TableOrigin::Header);
  EXPECT_EQ(origin({"arr", std::size_t{0}}), TableOrigin::ArrayElement);
  EXPECT_EQ(origin({"im"}), TableOrigin::Implicit);
  EXPECT_EQ(origin({"im", "plicit"}), TableOrigin::Header);

  // Accessors of another kind give nothing.
  const Value& integer = *find(document, {"z"}).value;
  EXPECT_EQ(integer.as_string(), nullptr);
  EXPECT_FALSE(integer.as_float());
  EXPECT_FALSE(integer.as_bool());
  EXPECT_EQ(integer.as_table(), nullptr);
  EXPECT_EQ(integer.as_array(), nullptr);
  EXPECT_EQ(integer.as_datetime(), nullptr);
}

TEST(TomlTree, StaticArrayIsNotAnArrayOfTables) {
  const Document document = parse_ok("a = [{x = 1}]\n");
  EXPECT_FALSE(find(document, {"a"}).value->as_array()->of_tables);
  EXPECT_EQ(find(document, {"a", std::size_t{0}}).value->as_table()->origin(), TableOrigin::Inline);
}

// ---- numbers

struct IntegerCase {
  const char* text;
  bool negative;
  uint64_t magnitude;
  std::optional<int64_t> as_signed;
  std::string decimal;
};

TEST(TomlNumbers, IntegersUpToBothEnds) {
  constexpr int64_t i64_min = std::numeric_limits<int64_t>::min();
  constexpr uint64_t u64_max = std::numeric_limits<uint64_t>::max();
  const IntegerCase cases[] = {
      {"9223372036854775807", false, 9223372036854775807u, INT64_MAX, "9223372036854775807"},
      {"9223372036854775808", false, 9223372036854775808u, std::nullopt, "9223372036854775808"},
      {"18446744073709551615", false, u64_max, std::nullopt, "18446744073709551615"},
      {"0xFFFF_FFFF_FFFF_FFFF", false, u64_max, std::nullopt, "18446744073709551615"},
      {"-9223372036854775808", true, 9223372036854775808u, i64_min, "-9223372036854775808"},
      {"-0", false, 0, 0, "0"},
      {"+17", false, 17, 17, "17"},
      {"0o17", false, 15, 15, "15"},
      {"0b101", false, 5, 5, "5"},
  };
  for (const IntegerCase& c : cases) {
    SCOPED_TRACE(c.text);
    const Document document = parse_ok(std::string("n = ") + c.text);
    const auto number = find(document, {"n"}).value->as_integer();
    ASSERT_TRUE(number);
    EXPECT_EQ(number->negative, c.negative);
    EXPECT_EQ(number->magnitude, c.magnitude);
    EXPECT_EQ(number->to_signed(), c.as_signed);
    EXPECT_EQ(number->to_unsigned().has_value(), !c.negative);
    EXPECT_EQ(number->text(), c.decimal);
  }
}

struct ErrorCase {
  std::string text;
  std::string message;
  std::string place;  // the bytes of the error's range
};

void expect_error(const ErrorCase& c) {
  SCOPED_TRACE(c.text);
  const auto document = parse(c.text);
  ASSERT_FALSE(document.has_value());
  EXPECT_EQ(document.error().message, c.message);
  EXPECT_EQ(slice(c.text, document.error().range), c.place);
}

TEST(TomlNumbers, IntegerOverflowJustBeyondTheEnds) {
  const char* message = "integer number overflowed";
  for (const ErrorCase& c : {
           ErrorCase{"n = 18446744073709551616\n", message, "18446744073709551616"},
           ErrorCase{"n = 99999999999999999999999\n", message, "99999999999999999999999"},
           ErrorCase{"n = -9223372036854775809\n", message, "-9223372036854775809"},
           ErrorCase{"n = -18446744073709551615\n", message, "-18446744073709551615"},
           ErrorCase{"n = 0x1_0000_0000_0000_0000\n", message, "0x1_0000_0000_0000_0000"},
           ErrorCase{"n = [1, 0o2000000000000000000000]\n", message, "0o2000000000000000000000"},
       }) {
    expect_error(c);
  }
}

TEST(TomlNumbers, FloatOverflowIsNotAWrittenInfinity) {
  const char* message = "floating-point number overflowed";
  for (const ErrorCase& c : {
           ErrorCase{"x = 1e309\n", message, "1e309"},
           ErrorCase{"x = -1e309\n", message, "-1e309"},
           ErrorCase{"x = 1.7976931348623159e308\n", message, "1.7976931348623159e308"},
           ErrorCase{"x = 1_000e1_000\n", message, "1_000e1_000"},
       }) {
    expect_error(c);
  }
  const Document document =
      parse_ok("a = inf\nb = -inf\nc = +inf\nd = nan\ne = 1.7976931348623157e308\nf = 1e-400\n");
  EXPECT_EQ(*find(document, {"a"}).value->as_float(), std::numeric_limits<double>::infinity());
  EXPECT_EQ(*find(document, {"b"}).value->as_float(), -std::numeric_limits<double>::infinity());
  EXPECT_EQ(*find(document, {"c"}).value->as_float(), std::numeric_limits<double>::infinity());
  EXPECT_TRUE(std::isnan(*find(document, {"d"}).value->as_float()));
  EXPECT_EQ(*find(document, {"e"}).value->as_float(), std::numeric_limits<double>::max());
  EXPECT_EQ(*find(document, {"f"}).value->as_float(), 0.0);
}

TEST(TomlNumbers, FloatsAreTheNearestDouble) {
  struct Case {
    const char* text;
    double value;
  };
  for (const Case& c : {
           Case{"0.1", 0.1},
           Case{"1e23", 1e23},
           Case{"2.2250738585072011e-308", 2.2250738585072011e-308},
           Case{"9007199254740993.0", 9007199254740992.0},
           Case{"4.9406564584124654e-324", 4.9406564584124654e-324},
           Case{"-0.0", -0.0},
           Case{"6.626e-34", 6.626e-34},
           Case{"224_617.445_991_228", 224617.445991228},
           Case{"3.141592653589793238462643383279", 3.141592653589793},
       }) {
    SCOPED_TRACE(c.text);
    const Document document = parse_ok(std::string("x = ") + c.text);
    const auto value = find(document, {"x"}).value->as_float();
    ASSERT_TRUE(value);
    EXPECT_EQ(*value, c.value);
    EXPECT_EQ(std::signbit(*value), std::signbit(c.value));
  }
}

// ---- dates and times

TEST(TomlDates, PartsAndCanonicalText) {
  const Document document = parse_ok(
      "a = 1979-05-27 07:32Z\nb = 1979-05-27t07:32:00.1234567891-05:30\nc = 2024-02-29\n"
      "d = 23:59:60.5\ne = 2000-01-01T00:00:00z\n");
  const DateTime& a = *find(document, {"a"}).value->as_datetime();
  EXPECT_EQ(a.text(), "1979-05-27T07:32:00Z");
  const DateTime& b = *find(document, {"b"}).value->as_datetime();
  EXPECT_EQ(b.text(), "1979-05-27T07:32:00.123456789-05:30");
  EXPECT_EQ(b.time->nanosecond, 123456789u);
  EXPECT_EQ(b.time->fraction_digits, 9);
  EXPECT_EQ(b.offset_sign, '-');
  EXPECT_EQ(b.offset_minutes, 330);
  EXPECT_EQ(find(document, {"c"}).value->as_datetime()->text(), "2024-02-29");
  EXPECT_EQ(find(document, {"d"}).value->as_datetime()->text(), "23:59:60.5");
  EXPECT_EQ(find(document, {"e"}).value->as_datetime()->offset_sign, 'Z');
}

TEST(TomlDates, RangesAreChecked) {
  for (const ErrorCase& c : {
           ErrorCase{"d = 2023-02-29", "expected a day from 01 to 28, found 29", "29"},
           ErrorCase{"d = 2024-02-30", "expected a day from 01 to 29, found 30", "30"},
           ErrorCase{"d = 1900-02-29", "expected a day from 01 to 28, found 29", "29"},
           ErrorCase{"d = 2000-02-30", "expected a day from 01 to 29, found 30", "30"},
           ErrorCase{"d = 2023-06-31", "expected a day from 01 to 30, found 31", "31"},
           ErrorCase{"d = 2023-13-01", "expected a month from 01 to 12, found 13", "13"},
           ErrorCase{"d = 24:00", "expected an hour from 00 to 23, found 24", "24"},
           ErrorCase{"d = 12:60", "expected a minute from 00 to 59, found 60", "60"},
           ErrorCase{"d = 12:00:61", "expected a second from 00 to 60, found 61", "61"},
           ErrorCase{"d = 2000-01-01T00:00+24:00",
                     "expected an offset's hours from 00 to 23, found 24", "24"},
       }) {
    expect_error(c);
  }
}

// ---- duplicates

TEST(TomlDuplicates, KeysAndTablesDefinedTwice) {
  for (const ErrorCase& c : {
           ErrorCase{"a = 1\na = 2\n", "duplicate key", "a"},
           ErrorCase{"a = 1\n'a' = 2\n", "duplicate key", "'a'"},
           ErrorCase{"a.b = 1\na.b = 2\n", "duplicate key", "b"},
           ErrorCase{"a = 1\na.b = 2\n", "duplicate key", "a"},
           ErrorCase{"[t]\n[t]\n", "duplicate key", "t"},
           ErrorCase{"[t.u]\n[t]\n[t]\n", "duplicate key", "t"},
           // A dotted key's table cannot be defined again by a header, and a header's table
           // cannot be added to by a dotted key.
           ErrorCase{"[f]\napple.color = 1\n[f.apple]\n", "duplicate key", "apple"},
           ErrorCase{"[f.apple]\n[f]\napple.taste = 1\n", "duplicate key", "apple"},
           ErrorCase{"[a.b.c]\n[a]\nb.d = 1\n[a.b]\n", "duplicate key", "b"},
           // Inline tables are closed.
           ErrorCase{"a = {b = 1}\na.c = 2\n", "duplicate key", "a"},
           ErrorCase{"a = {b = 1}\n[a.c]\n", "duplicate key", "a"},
           ErrorCase{"a = {b = {}, b.c = 1}\n", "duplicate key", "b"},
           // Arrays of tables against tables and static arrays.
           ErrorCase{"[a]\n[[a]]\n", "duplicate key", "a"},
           ErrorCase{"[[a]]\n[a]\n", "duplicate key", "a"},
           ErrorCase{"a = []\n[[a]]\n", "duplicate key", "a"},
           ErrorCase{"a = [{}]\n[a.b]\n", "duplicate key", "a"},
           ErrorCase{"[[a]]\nb = 1\n[a.b]\n", "duplicate key", "b"},
           ErrorCase{"[[a]]\n[a.b]\n[[a]]\n[a.b]\n[a.b]\n", "duplicate key", "b"},
           ErrorCase{"[[a]]\na = 1\n[[a.a]]\n", "duplicate key", "a"},
       }) {
    expect_error(c);
  }
  // The place is the second writing of the key.
  const auto document = parse("x = 1\ny = 2\nx = 3\n");
  ASSERT_FALSE(document);
  EXPECT_EQ(document.error().range, (Range{12, 13}));
}

TEST(TomlDuplicates, AllowedReopenings) {
  parse_ok("[a.b]\n[a]\n[a.c]\n");           // a super-table defined afterwards
  parse_ok("[a]\nb.c = 1\n[a.b.d]\n");       // a header below a dotted key's table
  parse_ok("[[a]]\n[a.b]\n[[a]]\n[a.b]\n");  // each element has its own sub-table
  parse_ok("[a.b.c]\n[a]\nb.d = 1\n");       // a dotted key into a header's parent
  parse_ok("a = {b.c = 1, b.d = 2}\n");      // dotted keys inside one inline table
}

// ---- byte-order mark, depth, places of syntax errors

TEST(TomlDocument, ByteOrderMarkIsSkippedAndRangesStayInTheText) {
  constexpr std::string_view text =
      "\xEF\xBB\xBF"
      "a = 1\n";
  const Document document = parse_ok(text);
  EXPECT_EQ(find(document, {"a"}).key->range, (Range{3, 4}));
  EXPECT_EQ(slice(text, find(document, {"a"}).value->range()), "1");
  EXPECT_TRUE(parse_ok("\xEF\xBB\xBF").table().empty());
  const auto bad = parse(
      "\xEF\xBB\xBF"
      "a = \n");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().range.begin, 7u);
}

std::string repeat(std::string_view part, std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) out += part;
  return out;
}

// [[a]], [[a.a]], ... : each header nests an array and a table one level deeper.
std::string nested_arrays_of_tables(std::size_t count) {
  std::string out;
  for (std::size_t i = 1; i <= count; ++i) out += "[[" + repeat("a.", i - 1) + "a]]\n";
  return out;
}

TEST(TomlDocument, NestingIsBounded) {
  const std::size_t limit = max_depth;
  parse_ok("a = " + repeat("[", limit) + repeat("]", limit));
  parse_ok("a = " + repeat("{b = ", limit) + "1" + repeat("}", limit));
  parse_ok(repeat("a.", limit) + "a = 1");  // tables at levels 1 to 128, then an integer
  parse_ok("[" + repeat("a.", limit - 1) + "a]");
  parse_ok(nested_arrays_of_tables(limit / 2));
  const std::string too_deep[] = {
      "a = " + repeat("[", limit + 1) + repeat("]", limit + 1),
      "a = " + repeat("{b = ", limit + 1) + "1" + repeat("}", limit + 1),
      repeat("a.", limit + 1) + "a = 1",
      "[" + repeat("a.", limit) + "a]",
      "[" + repeat("a.", limit - 1) + "a]\n" + "b = [[1]]",
      nested_arrays_of_tables(limit / 2 + 1),
      // Far beyond: refused without running out of stack.
      "a = " + repeat("[", 1000000),
      "a = " + repeat("{b=", 1000000),
  };
  for (const std::string& text : too_deep) {
    SCOPED_TRACE(text.substr(0, 40));
    const auto document = parse(text);
    ASSERT_FALSE(document);
    EXPECT_EQ(document.error().message, "tables and arrays nest more than 128 levels deep");
  }
}

struct PlaceCase {
  std::string text;
  std::string message;
  std::size_t line;
  std::size_t column;
};

TEST(TomlDocument, SyntaxErrorsAreLocated) {
  const PlaceCase cases[] = {
      {"a = 1\nb = \n", "expected a value, found a line break", 2, 5},
      {"a = 1\r\nb = \r\n", "expected a value, found a line break", 2, 5},
      {"a = 1\r\n\r\nc d = 1\r\n", "expected `=` after the key, found `d`", 3, 3},
      {"x = \"abc\n", "expected `\"` to close the string, found a line break", 1, 9},
      {"x = [1, 2\n",
       "expected `,` or `]` after an element of the array, found the end of the document", 1, 11},
      {"x = {a = 1 b = 2}", "expected `,` or `}` after a value of the inline table, found `b`", 1,
       12},
      {"[t\n", "expected `]` to close the header, found a line break", 1, 3},
      {"x = 1 y\n", "expected a line break or a comment after the value, found `y`", 1, 7},
      {"x = 01\n", "a decimal number cannot begin with a zero", 1, 5},
      {"x = 1__2\n", "expected a digit after `_`, found `_`", 1, 7},
      {"x = \"\\q\"\n", "unknown escape sequence `\\q`", 1, 6},
      {"x = \"\\u12\"\n", "expected 4 hexadecimal digits after `\\u`, found `\"`", 1, 10},
      {"x = \"\\uDC00\"\n", "the escape `\\uDC00` is not a Unicode scalar value", 1, 6},
      {"# \x01\n", "the control character U+0001 is not allowed in a comment", 1, 3},
      {"x = 'a\x7f'\n", "the control character U+007F is not allowed in a literal string", 1, 7},
      // Bytes that are not UTF-8 are counted as bytes.
      {"x = \"\xC3\xA9\xFF\"\n", "invalid UTF-8 (byte 0xFF)", 1, 8},
      {"x = 1\ry = 2\n",
       "expected a line break or a comment after the value, found a carriage "
       "return without a line feed",
       1, 6},
      {"\xC3\xA9t\xC3\xA9 = 1\n", "expected a key, found `\xC3\xA9` (U+00E9)", 1, 1},
      {"k = \"\xE2\x82\xAC\" z", "expected a line break or a comment after the value, found `z`", 1,
       9},
      {"a = \"\"\"x\\ y\"\"\"", "expected a line break after `\\` and blanks, found `y`", 1, 11},
      {"a = tru", "expected a value, found `tru`", 1, 5},
      {"a = 1979-05-27T", "expected two digits of the hour, found the end of the document", 1, 16},
  };
  for (const PlaceCase& c : cases) {
    SCOPED_TRACE(c.text);
    const auto document = parse(c.text);
    ASSERT_FALSE(document);
    EXPECT_EQ(document.error().message, c.message);
    EXPECT_EQ(line_column(c.text, document.error().range.begin), (LineColumn{c.line, c.column}));
    EXPECT_LE(document.error().range.begin, document.error().range.end);
    EXPECT_LE(document.error().range.end, c.text.size());
  }
}

TEST(TomlDocument, LineAndColumn) {
  struct Case {
    std::string_view text;
    std::size_t offset;
    LineColumn expected;
  };
  for (const Case& c : {
           Case{"", 0, {1, 1}}, Case{"", 3, {1, 4}}, Case{"abc", 0, {1, 1}}, Case{"abc", 2, {1, 3}},
           Case{"abc", 5, {1, 6}},     // past the end: last byte plus overshoot
           Case{"ab\ncd", 2, {1, 3}},  // the line feed itself ends line 1
           Case{"ab\ncd", 3, {2, 1}},
           Case{"ab\r\ncd", 4, {2, 1}},   // carriage returns are characters
           Case{"\xC3\xA9x", 2, {1, 2}},  // after a two-byte character
           Case{"a\xE2\x82\xAC"
                "b",
                4,
                {1, 3}},
           Case{"a\xE2\x82\xAC"
                "b",
                1,
                {1, 2}},  // the first byte of a character: bytes
           Case{"\xC3\xA9\xC3\xA9"
                "x",
                2,
                {1, 3}},  // the same rule on a later character
           Case{"x\n\xFF"
                "abc",
                4,
                {2, 3}},  // bytes that are not UTF-8: bytes
           Case{"\xEF\xBB\xBF"
                "a",
                3,
                {1, 2}},  // the byte-order mark is a character
       }) {
    SCOPED_TRACE(std::string(c.text) + " @" + std::to_string(c.offset));
    EXPECT_EQ(line_column(c.text, c.offset), c.expected);
  }
}

// Every prefix of a document goes through the reader without reading past its end (the
// prefix lies in a buffer of exactly its size, so a sanitizer would see a read beyond it).
TEST(TomlDocument, EveryTruncationIsSafe) {
  constexpr std::string_view sample =
      "\xEF\xBB\xBF# settings\r\nhotkey = \"Print\\u0053creen\\x21\\e\" # c\n"
      "a.'b'.\"c\" = [1_000, 0xBEEF, -0, 0o7, 0b1, 1.5e-3, inf, -nan, "
      "1979-05-27T07:32:00.25+01:00,\n"
      "  1979-05-27 07:32, 07:32:00, 2024-02-29, true, false, { x = '''y''', z.w = \"\"\"\n"
      "m\\\n  n\"\"\", },]\n[t . \"u\"]\nv = { p = 1,\n q = 2 }\n[[arr]]\nk = 'v'\n";
  std::size_t accepted = 0;
  for (std::size_t length = 0; length <= sample.size(); ++length) {
    const auto buffer = std::make_unique<char[]>(length == 0 ? 1 : length);
    std::memcpy(buffer.get(), sample.data(), length);
    const std::string_view text(buffer.get(), length);
    const auto document = parse(text);
    if (document) {
      ++accepted;
    } else {
      EXPECT_LE(document.error().range.end, length);
      line_column(text, document.error().range.begin);
    }
  }
  ASSERT_TRUE(parse(sample).has_value()) << parse(sample).error().message;
  EXPECT_GT(accepted, 1u);
}

}  // namespace
}  // namespace tessivo::toml
