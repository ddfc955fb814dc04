#pragma once
// The record readers shared by the settings file and the pages' JSON. A source adapter shows
// them the values of its own tree (its shapes, texts, numbers, members in ascending byte
// order of their names, and where each value stands, when it knows); the readers fix the
// order of the checks, the first-error rule, the defaults and the messages.
//
// A source provides:
//   using Value;                          the tree's value type
//   static constexpr bool enum_tables;    an enumeration may also be a one-key table
//   Shape shape(v); std::optional<toml::Range> place(v); std::string found(v);
//   std::string_view text(v); bool flag(v); float number(v) (Integer and Float shapes);
//   std::size_t size(v) (Array and Table); const Value& element(v, i);
//   std::vector<Member<Value>> members(v) (Table)

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "settings/file_reader.h"
#include "settings/settings.h"
#include "toml/toml.h"

namespace tessivo::settings_reading {

struct ReadError {
  std::string message;
  std::optional<toml::Range> place;
  std::vector<std::string> keys;  // outermost first
};

template <class T>
using Read = std::expected<T, ReadError>;

enum class Shape : std::uint8_t {
  String,
  Integer,
  Float,
  Boolean,
  DateTime,
  Array,
  Table,
  Null,
  Other
};

template <class Value>
struct Member {
  std::string_view name;
  std::optional<toml::Range> key_place;
  const Value* value;
};

// A record's keys in their fixed order; the first `required` of them must be given.
struct RecordShape {
  std::span<const std::string_view> keys;
  std::size_t required;
  std::string_view wanted;         // "struct Save"
  std::string_view length_wanted;  // "struct Save with 4 elements"
};

extern const RecordShape SETTINGS_SHAPE;
extern const RecordShape SAVE_SHAPE;
extern const RecordShape PANELS_SHAPE;
extern const RecordShape PLACE_SHAPE;
extern const RecordShape BUTTON_SHAPE;

// The parts of the messages.
// `a`; `a` or `b`; one of `a`, `b`, `c`.
std::string name_list(std::span<const std::string_view> names);
std::string string_found(std::string_view text);  // string "..." with escapes
std::string float_found(double number);           // floating point `2.0`
std::string integer_found(std::string_view digits);
std::string boolean_found(bool flag);
std::string_view shape_word(Shape shape);  // "string", "integer", ... for a table's value
std::string invalid_type(std::string_view found, std::string_view wanted);
std::string unknown_field(std::string_view key, std::span<const std::string_view> keys);
std::string unknown_variant(std::string_view name, std::span<const std::string_view> names);
std::string missing_field(std::string_view key);
std::string invalid_length(std::size_t given, std::string_view wanted);

// The nearest 32-bit float, an infinity beyond the largest one.
float nearest_f32(double number);
float nearest_f32(bool negative, std::uint64_t magnitude);

std::optional<std::size_t> key_index(std::span<const std::string_view> keys, std::string_view name);

template <class Source>
class RecordReader {
  using V = typename Source::Value;

 public:
  // `language`: the language of the defaults for what the input leaves out.
  explicit RecordReader(Language language) : defaults_(Settings::default_for(language)) {}

  Read<Settings> settings(const V& v) {
    Settings s = defaults_;
    auto done = record(v, SETTINGS_SHAPE, [&](std::size_t i, const V& value) -> Read<void> {
      switch (i) {
        case 0:
          return assign(s.hotkey, string(value));
        case 1:
          return assign(s.language, language(value));
        case 2:
          return assign(s.autostart, boolean(value));
        case 3:
          return assign(s.autoupdate, boolean(value));
        case 4:
          return assign(s.privacy_filter, boolean(value));
        case 5:
          return assign(s.listening_sound, boolean(value));
        case 6:
          return assign(s.colors, strings(value));
        case 7:
          return assign(s.width, width(value));
        case 8:
          return assign(s.save, save(value));
        case 9:
          return assign(s.panels, panels(value));
        default:
          return assign(s.buttons, buttons(value));
      }
    });
    if (!done) return std::unexpected(std::move(done.error()));
    return s;
  }

 private:
  static std::unexpected<ReadError> fail(std::string message, const V& at) {
    return std::unexpected(ReadError{std::move(message), Source::place(at), {}});
  }

  // An error leaving the value of `key`: placed at the value unless a deeper step placed it.
  static std::unexpected<ReadError> leave(ReadError error, std::string_view key, const V& value) {
    if (!error.place) error.place = Source::place(value);
    error.keys.insert(error.keys.begin(), std::string(key));
    return std::unexpected(std::move(error));
  }

  template <class T>
  static Read<void> assign(T& field, Read<T> read) {
    if (!read) return std::unexpected(std::move(read.error()));
    field = std::move(*read);
    return {};
  }

  static Read<std::string> string(const V& v) {
    if (Source::shape(v) != Shape::String)
      return fail(invalid_type(Source::found(v), "a string"), v);
    return std::string(Source::text(v));
  }

  static Read<bool> boolean(const V& v) {
    if (Source::shape(v) != Shape::Boolean)
      return fail(invalid_type(Source::found(v), "a boolean"), v);
    return Source::flag(v);
  }

  static Read<float> width(const V& v) {
    const Shape shape = Source::shape(v);
    if (shape != Shape::Integer && shape != Shape::Float) {
      return fail(invalid_type(Source::found(v), "f32"), v);
    }
    return Source::number(v);
  }

  static Read<std::optional<Language>> language(const V& v) {
    auto text = string(v);
    if (!text) return std::unexpected(std::move(text.error()));
    auto parsed = parse_language(*text);
    if (!parsed) return fail(parsed.error().text(), v);
    return *parsed;
  }

  // A present value, or absent for the null of sources that have one.
  static Read<std::optional<std::string>> optional_string(const V& v) {
    if (Source::shape(v) == Shape::Null) return std::optional<std::string>();
    return string(v);
  }

  template <class T, class Element>
  static Read<std::vector<T>> list(const V& v, Element element) {
    if (Source::shape(v) != Shape::Array)
      return fail(invalid_type(Source::found(v), "a sequence"), v);
    std::vector<T> out;
    const std::size_t n = Source::size(v);
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
      const V& e = Source::element(v, i);
      auto read = element(e);
      if (!read) {
        if (!read.error().place) read.error().place = Source::place(e);
        return std::unexpected(std::move(read.error()));
      }
      out.push_back(std::move(*read));
    }
    return out;
  }

  static Read<std::vector<std::string>> strings(const V& v) {
    return list<std::string>(v, [](const V& e) { return string(e); });
  }

  template <class E>
  static Read<E> variant(std::string_view name, const V& at) {
    const auto value = enum_from_name<E>(name);
    if (!value) return fail(unknown_variant(name, enum_names<E>()), at);
    return *value;
  }

  // { name = {} } or { name = [] }.
  template <class E>
  static Read<E> variant_table(const V& v) {
    const auto members = Source::members(v);
    if (members.empty()) return fail("wanted exactly 1 element, found 0 elements", v);
    if (members.size() > 1) return fail("wanted exactly 1 element, more than 1 element", v);
    auto value = variant<E>(members[0].name, v);
    if (!value) return value;
    const V& inner = *members[0].value;
    const Shape shape = Source::shape(inner);
    if (shape == Shape::Table) {
      if (Source::size(inner) != 0) return fail("expected empty table", v);
    } else if (shape == Shape::Array) {
      if (Source::size(inner) != 0) return fail("expected empty array", v);
    } else {
      return fail("expected table, found " + std::string(shape_word(shape)), v);
    }
    return value;
  }

  template <class E>
  static Read<E> enumeration(const V& v) {
    const Shape shape = Source::shape(v);
    if (shape == Shape::String) return variant<E>(Source::text(v), v);
    if constexpr (Source::enum_tables) {
      if (shape == Shape::Table) return variant_table<E>(v);
      return fail("wanted string or table", v);
    } else {
      return fail(invalid_type(Source::found(v), "a string"), v);
    }
  }

  template <class E>
  static Read<std::optional<E>> optional_enumeration(const V& v) {
    if (Source::shape(v) == Shape::Null) return std::optional<E>();
    auto value = enumeration<E>(v);
    if (!value) return std::unexpected(std::move(value.error()));
    return std::optional<E>(*value);
  }

  // A table, its members taken in byte order of their names, or an array of the values in
  // key order; `field` reads the value of key i into the record.
  template <class Field>
  static Read<void> record(const V& v, const RecordShape& shape, Field&& field) {
    const Shape kind = Source::shape(v);
    if (kind == Shape::Table) return table_record(v, shape, field);
    if (kind == Shape::Array) return array_record(v, shape, field);
    return fail(invalid_type(Source::found(v), shape.wanted), v);
  }

  template <class Field>
  static Read<void> table_record(const V& v, const RecordShape& shape, Field& field) {
    std::uint32_t seen = 0;
    for (const Member<V>& m : Source::members(v)) {
      const auto index = key_index(shape.keys, m.name);
      if (!index) {
        return std::unexpected(ReadError{unknown_field(m.name, shape.keys), m.key_place, {}});
      }
      if (auto read = field(*index, *m.value); !read) {
        return leave(std::move(read.error()), m.name, *m.value);
      }
      seen |= std::uint32_t{1} << *index;
    }
    for (std::size_t i = 0; i < shape.required; ++i) {
      if ((seen & (std::uint32_t{1} << i)) == 0) return fail(missing_field(shape.keys[i]), v);
    }
    return {};
  }

  // Values beyond the last key are not read.
  template <class Field>
  static Read<void> array_record(const V& v, const RecordShape& shape, Field& field) {
    const std::size_t n = Source::size(v);
    for (std::size_t i = 0; i < n && i < shape.keys.size(); ++i) {
      const V& e = Source::element(v, i);
      if (auto read = field(i, e); !read) return leave(std::move(read.error()), shape.keys[i], e);
    }
    if (n < shape.required) return fail(invalid_length(n, shape.length_wanted), v);
    return {};
  }

  Read<Save> save(const V& v) const {
    Save s = defaults_.save;
    auto done = record(v, SAVE_SHAPE, [&](std::size_t i, const V& value) -> Read<void> {
      switch (i) {
        case 0:
          return assign(s.ask, boolean(value));
        case 1:
          return assign(s.copy, boolean(value));
        case 2:
          return assign(s.folder, string(value));
        default:
          return assign(s.name, string(value));
      }
    });
    if (!done) return std::unexpected(std::move(done.error()));
    return s;
  }

  static Read<Place> place(const V& v) {
    Place p;
    auto done = record(v, PLACE_SHAPE, [&](std::size_t i, const V& value) -> Read<void> {
      if (i == 0) return assign(p.side, enumeration<Side>(value));
      return assign(p.align, enumeration<Align>(value));
    });
    if (!done) return std::unexpected(std::move(done.error()));
    return p;
  }

  Read<Panels> panels(const V& v) const {
    Panels p = defaults_.panels;
    auto done = record(v, PANELS_SHAPE, [&](std::size_t i, const V& value) -> Read<void> {
      switch (i) {
        case 0:
          return assign(p.tools, place(value));
        case 1:
          return assign(p.queries, place(value));
        default:
          return assign(p.first, enumeration<Panel>(value));
      }
    });
    if (!done) return std::unexpected(std::move(done.error()));
    return p;
  }

  static Read<QueryButton> button(const V& v) {
    QueryButton b;
    auto done = record(v, BUTTON_SHAPE, [&](std::size_t i, const V& value) -> Read<void> {
      switch (i) {
        case 0:
          return assign(b.name, string(value));
        case 1:
          return assign(b.mode, enumeration<Mode>(value));
        case 2:
          return assign(b.prompt, string(value));
        case 3:
          return assign(b.key, optional_string(value));
        default:
          return assign(b.icon, optional_enumeration<Icon>(value));
      }
    });
    if (!done) return std::unexpected(std::move(done.error()));
    return b;
  }

  static Read<std::vector<QueryButton>> buttons(const V& v) {
    return list<QueryButton>(v, [](const V& e) { return button(e); });
  }

  Settings defaults_;
};

}  // namespace tessivo::settings_reading
