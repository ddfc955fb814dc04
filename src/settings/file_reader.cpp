#include "settings/file_reader.h"

#include <algorithm>

#include "settings/record_reader.h"
#include "settings/validation.h"

namespace tessivo {
namespace {

using namespace settings_reading;

// The TOML tree as the record readers see it; every value has its place.
struct TomlSource {
  using Value = toml::Value;
  static constexpr bool enum_tables = true;

  static Shape shape(const Value& v) {
    if (v.is_datetime()) return Shape::DateTime;
    switch (v.kind()) {
      case toml::Kind::String:
        return Shape::String;
      case toml::Kind::Integer:
        return Shape::Integer;
      case toml::Kind::Float:
        return Shape::Float;
      case toml::Kind::Boolean:
        return Shape::Boolean;
      case toml::Kind::Array:
        return Shape::Array;
      case toml::Kind::Table:
        return Shape::Table;
      default:
        return Shape::Other;
    }
  }
  static std::optional<toml::Range> place(const Value& v) { return v.range(); }
  static std::string_view text(const Value& v) { return *v.as_string(); }
  static bool flag(const Value& v) { return *v.as_bool(); }
  static float number(const Value& v) {
    if (const auto integer = v.as_integer()) {
      return nearest_f32(integer->negative, integer->magnitude);
    }
    return nearest_f32(*v.as_float());
  }
  static std::size_t size(const Value& v) {
    if (const toml::Array* array = v.as_array()) return array->elements.size();
    return v.as_table()->size();
  }
  static const Value& element(const Value& v, std::size_t i) { return v.as_array()->elements[i]; }
  static std::vector<Member<Value>> members(const Value& v) {
    std::vector<Member<Value>> out;
    for (const toml::Entry& entry : v.as_table()->entries()) {
      out.push_back({entry.key.name, entry.key.range, &entry.value});
    }
    return out;
  }
  static std::string found(const Value& v) {
    switch (shape(v)) {
      case Shape::String:
        return string_found(text(v));
      case Shape::Integer:
        return integer_found(v.as_integer()->text());
      case Shape::Float:
        return float_found(*v.as_float());
      case Shape::Boolean:
        return boolean_found(flag(v));
      case Shape::DateTime:
        return "datetime `" + v.as_datetime()->text() + "`";
      case Shape::Array:
        return "sequence";
      default:
        return "map";
    }
  }
};

constexpr std::string_view LANGUAGE_WANTED = "\"auto\" or a language's code, such as \"en\"";

std::size_t decimal_digits(std::size_t number) {
  std::size_t digits = 1;
  while (number >= 10) {
    number /= 10;
    ++digits;
  }
  return digits;
}

// The line of that number (1-based), without its line feed.
std::string_view line_text(std::string_view document, std::size_t line) {
  std::size_t start = 0;
  for (std::size_t n = 1; n < line; ++n) {
    const std::size_t next = document.find('\n', start);
    if (next == std::string_view::npos) return {};
    start = next + 1;
  }
  const std::size_t end = document.find('\n', start);
  return document.substr(start,
                         end == std::string_view::npos ? std::string_view::npos : end - start);
}

std::string located_text(const SettingsFileError& e) {
  const toml::Range place = *e.place;
  const toml::LineColumn at = toml::line_column(e.document, place.begin);
  const std::string_view line = line_text(e.document, at.line);
  const std::string bar(decimal_digits(at.line) + 1, ' ');
  const long room = static_cast<long>(line.size()) - static_cast<long>(at.column - 1);
  const std::size_t carets = std::max<std::size_t>(
      1, std::min(place.size(), static_cast<std::size_t>(std::max(0L, room))));
  std::string out = "TOML parse error at line " + std::to_string(at.line) + ", column " +
                    std::to_string(at.column) + "\n";
  out += bar + "|\n";
  out += std::to_string(at.line) + " | " + std::string(line) + "\n";
  out += bar + "|" + std::string(at.column, ' ') + std::string(carets, '^') + "\n";
  return out + e.message + "\n";
}

}  // namespace

std::string SettingsFileError::text() const {
  if (place) return located_text(*this);
  std::string out = message + "\n";
  if (!keys.empty()) {
    std::string path;
    for (const std::string& key : keys) path += (path.empty() ? "" : ".") + key;
    out += "in `" + path + "`\n";
  }
  return out;
}

std::expected<Settings, SettingsFileError> read_settings_toml(std::string_view text) {
  auto document = toml::parse(text);
  if (!document) {
    return std::unexpected(SettingsFileError{
        std::move(document.error().message), document.error().range, {}, std::string(text)});
  }
  RecordReader<TomlSource> reader(current_language.load());
  auto settings = reader.settings(document->root);
  if (!settings) {
    ReadError& e = settings.error();
    return std::unexpected(
        SettingsFileError{std::move(e.message), e.place, std::move(e.keys), std::string(text)});
  }
  return std::move(*settings);
}

Result<Settings> parse_settings(std::string_view text) {
  auto settings = read_settings_toml(text);
  if (!settings) return fail(settings.error().text());
  if (auto problem = validate_settings(*settings)) return fail(std::move(*problem));
  return std::move(*settings);
}

bool file_sets_language(std::string_view text) {
  const auto document = toml::parse(text);
  return document && document->table().find("language") != nullptr;
}

Result<std::optional<Language>> parse_language(std::string_view text) {
  if (text == "auto") return std::optional<Language>();
  for (std::size_t i = 0; i < kLanguageCount; ++i) {
    if (LANGUAGES[i].code == text) return std::optional<Language>(static_cast<Language>(i));
  }
  return fail("invalid value: " + string_found(text) + ", expected " +
              std::string(LANGUAGE_WANTED));
}

}  // namespace tessivo
