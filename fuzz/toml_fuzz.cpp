// Arbitrary bytes through the TOML reader: no crash, no read past the input, and every
// range it hands back lies inside the input, begins before it ends, and nests as written.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "toml/toml.h"

namespace {

using namespace tessivo::toml;

std::string_view input;

void check(bool condition) {
  if (!condition) std::abort();
}

void check_range(Range range) { check(range.begin <= range.end && range.end <= input.size()); }

bool inside(Range inner, Range outer) {
  return outer.begin <= inner.begin && inner.end <= outer.end;
}

// The nearest inline table or static array around a value: what it holds is written between
// its brackets, in order. Tables of headers gather lines from anywhere, so only their own
// ranges are checked.
using Container = std::optional<Range>;

void walk(const Value& value, std::size_t depth, Container container);

void walk_table(const Table& table, std::size_t depth, Container container) {
  const Entry* previous = nullptr;
  for (const Entry& entry : table.entries()) {
    check_range(entry.key.range);
    check(entry.key.range.size() > 0);
    if (previous != nullptr) check(previous->key.name < entry.key.name);
    if (container) check(inside(entry.key.range, *container));
    walk(entry.value, depth + 1, container);
    previous = &entry;
  }
}

void walk(const Value& value, std::size_t depth, Container container) {
  check(depth <= max_depth + 1);
  check_range(value.range());
  if (container) check(inside(value.range(), *container));
  if (const Table* table = value.as_table()) {
    if (table->origin() == TableOrigin::Inline) container = value.range();
    walk_table(*table, depth, container);
  } else if (const Array* array = value.as_array()) {
    std::size_t last_end = value.range().begin;
    for (const Value& element : array->elements) {
      walk(element, depth + 1, array->of_tables ? container : Container(value.range()));
      if (!array->of_tables) {
        check(element.range().begin >= last_end);
        last_end = element.range().end;
      }
    }
  } else {
    check(value.range().size() > 0);
    if (value.as_string() != nullptr) check(value.range().size() >= 2);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  input = std::string_view(reinterpret_cast<const char*>(data), size);
  const auto document = parse(input);
  if (!document) {
    check_range(document.error().range);
    check(!document.error().message.empty());
    const LineColumn place = line_column(input, document.error().range.begin);
    check(place.line >= 1 && place.column >= 1);
    return 0;
  }
  check(document->root.range() == (Range{0, size}));
  walk(document->root, 0, std::nullopt);
  return 0;
}
