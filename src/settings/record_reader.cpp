#include "settings/record_reader.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "base/utf.h"

namespace tessivo::settings_reading {
namespace {

constexpr std::array<std::string_view, 11> SETTINGS_KEYS = {
    "hotkey", "language", "autostart", "autoupdate", "privacy_filter", "listening_sound",
    "colors", "width",    "save",      "panels",     "buttons"};
constexpr std::array<std::string_view, 4> SAVE_KEYS = {"ask", "copy", "folder", "name"};
constexpr std::array<std::string_view, 3> PANELS_KEYS = {"tools", "queries", "first"};
constexpr std::array<std::string_view, 2> PLACE_KEYS = {"side", "align"};
constexpr std::array<std::string_view, 5> BUTTON_KEYS = {"name", "mode", "prompt", "key", "icon"};

void append_hex_escape(std::string& out, char32_t c) {
  constexpr char digits[] = "0123456789abcdef";
  std::string hex;
  do {
    hex.insert(hex.begin(), digits[c & 0xF]);
    c >>= 4;
  } while (c != 0);
  out += "\\u{" + hex + "}";
}

}  // namespace

const RecordShape SETTINGS_SHAPE = {SETTINGS_KEYS, 0, "struct Settings",
                                    "struct Settings with 11 elements"};
const RecordShape SAVE_SHAPE = {SAVE_KEYS, 0, "struct Save", "struct Save with 4 elements"};
const RecordShape PANELS_SHAPE = {PANELS_KEYS, 0, "struct Panels", "struct Panels with 3 elements"};
const RecordShape PLACE_SHAPE = {PLACE_KEYS, 2, "struct Place", "struct Place with 2 elements"};
const RecordShape BUTTON_SHAPE = {BUTTON_KEYS, 1, "struct QueryButton",
                                  "struct QueryButton with 5 elements"};

std::string name_list(std::span<const std::string_view> names) {
  const auto quoted = [](std::string_view name) { return "`" + std::string(name) + "`"; };
  if (names.size() == 1) return quoted(names[0]);
  if (names.size() == 2) return quoted(names[0]) + " or " + quoted(names[1]);
  std::string out = "one of ";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += ", ";
    out += quoted(names[i]);
  }
  return out;
}

std::string string_found(std::string_view text) {
  std::string out = "string \"";
  for (std::size_t pos = 0; pos < text.size();) {
    const char32_t c = next_code_point(text, pos);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case 0:
        out += "\\0";
        break;
      default:
        if (c <= 0x1F || (c >= 0x7F && c <= 0x9F)) {
          append_hex_escape(out, c);
        } else {
          append_utf8(out, c);
        }
    }
  }
  return out + "\"";
}

std::string float_found(double number) {
  std::string text;
  if (std::isnan(number)) {
    text = "NaN";
  } else if (std::isinf(number)) {
    text = number > 0 ? "inf" : "-inf";
  } else {
    char buffer[512];  // the longest fixed form of a double is about 330 characters
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, number, std::chars_format::fixed);
    text.assign(buffer, result.ptr);
    if (text.find('.') == std::string::npos) text += ".0";
  }
  return "floating point `" + text + "`";
}

std::string integer_found(std::string_view digits) {
  return "integer `" + std::string(digits) + "`";
}

std::string boolean_found(bool flag) { return flag ? "boolean `true`" : "boolean `false`"; }

std::string_view shape_word(Shape shape) {
  switch (shape) {
    case Shape::String:
      return "string";
    case Shape::Integer:
      return "integer";
    case Shape::Float:
      return "float";
    case Shape::Boolean:
      return "boolean";
    case Shape::DateTime:
      return "datetime";
    case Shape::Array:
      return "array";
    case Shape::Table:
      return "table";
    case Shape::Null:
      return "null";
    default:
      return "value";
  }
}

std::string invalid_type(std::string_view found, std::string_view wanted) {
  return "invalid type: " + std::string(found) + ", expected " + std::string(wanted);
}

std::string unknown_field(std::string_view key, std::span<const std::string_view> keys) {
  return "unknown field `" + std::string(key) + "`, expected " + name_list(keys);
}

std::string unknown_variant(std::string_view name, std::span<const std::string_view> names) {
  return "unknown variant `" + std::string(name) + "`, expected " + name_list(names);
}

std::string missing_field(std::string_view key) {
  return "missing field `" + std::string(key) + "`";
}

std::string invalid_length(std::size_t given, std::string_view wanted) {
  return "invalid length " + std::to_string(given) + ", expected " + std::string(wanted);
}

float nearest_f32(double number) {
  constexpr double largest = std::numeric_limits<float>::max();
  // Halfway between the largest float and 2^128: from there on the nearest is an infinity.
  constexpr double halfway = largest + 0x1p103;
  if (std::isnan(number)) return std::numeric_limits<float>::quiet_NaN();
  constexpr float infinity = std::numeric_limits<float>::infinity();
  if (std::fabs(number) >= halfway) return number > 0 ? infinity : -infinity;
  if (number > largest) return std::numeric_limits<float>::max();
  if (number < -largest) return -std::numeric_limits<float>::max();
  return static_cast<float>(number);
}

float nearest_f32(bool negative, std::uint64_t magnitude) {
  const auto value = static_cast<float>(magnitude);
  return negative ? -value : value;
}

std::optional<std::size_t> key_index(std::span<const std::string_view> keys,
                                     std::string_view name) {
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (keys[i] == name) return i;
  }
  return std::nullopt;
}

}  // namespace tessivo::settings_reading
