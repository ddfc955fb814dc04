// Reads a TOML document on standard input and prints it as JSON in the form of toml-test's
// decoders: every value as {"type": T, "value": V} with V as text, tables as objects,
// arrays as arrays. An invalid document prints the reader's message with its line and
// column on standard error and ends with exit code 1.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>

#include "toml/toml.h"

namespace {

using tessivo::toml::Kind;
using tessivo::toml::Value;

std::string float_text(double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

nlohmann::json leaf(const char* type, std::string text) {
  return nlohmann::json{{"type", type}, {"value", std::move(text)}};
}

nlohmann::json to_json(const Value& value) {
  switch (value.kind()) {
    case Kind::String:
      return leaf("string", *value.as_string());
    case Kind::Integer:
      return leaf("integer", value.as_integer()->text());
    case Kind::Float:
      return leaf("float", float_text(*value.as_float()));
    case Kind::Boolean:
      return leaf("bool", *value.as_bool() ? "true" : "false");
    case Kind::OffsetDateTime:
      return leaf("datetime", value.as_datetime()->text());
    case Kind::LocalDateTime:
      return leaf("datetime-local", value.as_datetime()->text());
    case Kind::LocalDate:
      return leaf("date-local", value.as_datetime()->text());
    case Kind::LocalTime:
      return leaf("time-local", value.as_datetime()->text());
    case Kind::Array: {
      nlohmann::json out = nlohmann::json::array();
      for (const Value& element : value.as_array()->elements) out.push_back(to_json(element));
      return out;
    }
    case Kind::Table: {
      nlohmann::json out = nlohmann::json::object();
      for (const auto& entry : value.as_table()->entries()) {
        out[entry.key.name] = to_json(entry.value);
      }
      return out;
    }
  }
  return nullptr;
}

}  // namespace

int main() {
  std::ios::sync_with_stdio(false);
  const std::string text{std::istreambuf_iterator<char>(std::cin),
                         std::istreambuf_iterator<char>()};
  const auto document = tessivo::toml::parse(text);
  if (!document) {
    const auto place = tessivo::toml::line_column(text, document.error().range.begin);
    std::cerr << "line " << place.line << ", column " << place.column << ": "
              << document.error().message << "\n";
    return 1;
  }
  std::cout << to_json(document->root).dump(2) << "\n";
  return 0;
}
