#pragma once
// The record of every user setting, its defaults in each language, and how its untouched
// default texts follow a change of language. A record is a plain value: copies are deep.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "text/text.h"

namespace tessivo {

// Each enumeration is stored as one byte, its position in the list, and written everywhere
// by the names of its values.
enum class Mode : std::uint8_t { ai = 0, chat = 1, answer = 2, images = 3 };
enum class Icon : std::uint8_t { google = 0, translate = 1, images = 2, question = 3 };
enum class Side : std::uint8_t { bottom = 0, top = 1, left = 2, right = 3 };
enum class Align : std::uint8_t { left = 0, right = 1, top = 2, bottom = 3 };
enum class Panel : std::uint8_t { tools = 0, queries = 1 };

// The names of an enumeration's values, in value order.
template <class E>
std::span<const std::string_view> enum_names();
template <>
std::span<const std::string_view> enum_names<Mode>();
template <>
std::span<const std::string_view> enum_names<Icon>();
template <>
std::span<const std::string_view> enum_names<Side>();
template <>
std::span<const std::string_view> enum_names<Align>();
template <>
std::span<const std::string_view> enum_names<Panel>();

// The value's name; empty for a byte that names no value.
template <class E>
std::string_view enum_name(E value) {
  const auto names = enum_names<E>();
  const auto index = static_cast<std::size_t>(value);
  return index < names.size() ? names[index] : std::string_view{};
}

// The value of that exact name, or nothing.
template <class E>
std::optional<E> enum_from_name(std::string_view name) {
  const auto names = enum_names<E>();
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == name) return static_cast<E>(i);
  }
  return std::nullopt;
}

struct Place {
  Side side = Side::bottom;
  Align align = Align::left;
  bool operator==(const Place&) const = default;
};

struct Panels {
  Place tools{Side::bottom, Align::right};
  Place queries{Side::right, Align::bottom};
  Panel first = Panel::tools;  // which comes first when both press to one end of one side
  bool operator==(const Panels&) const = default;
};

struct Save {
  bool ask = false;
  bool copy = true;
  std::string folder;  // empty: the Pictures\Screenshots folder
  std::string name;    // the file-name template without extension

  static bool equals(const Save& a, const Save& b);
  bool operator==(const Save& other) const { return equals(*this, other); }
};

struct QueryButton {
  std::string name;
  Mode mode = Mode::ai;
  std::string prompt;
  std::optional<std::string> key;
  std::optional<Icon> icon;

  static QueryButton make(std::string_view name, std::string_view prompt, char key, Mode mode,
                          Icon icon);
  bool operator==(const QueryButton&) const = default;
};

// True when the buttons at each position are equal; lists of different lengths never are.
bool query_buttons_equal(std::span<const QueryButton> a, std::span<const QueryButton> b);

std::vector<std::string> default_colors();

struct Settings {
  std::string hotkey;
  std::optional<Language> language;  // absent: "auto", the language of Windows
  bool autostart = false;
  bool autoupdate = true;
  bool privacy_filter = true;
  bool listening_sound = true;
  std::vector<std::string> colors;
  float width = 4;
  Save save;
  Panels panels;
  std::vector<QueryButton> buttons;

  // The defaults with their texts in `language` (not current_language); `language` absent.
  static Settings default_for(Language language);
  // The record with its untouched default texts moved from `from` to `to`.
  static Settings relocalize(Settings settings, Language from, Language to);
  // The installer's language taken over at start-up, unless the record already chooses one
  // or the language did not change.
  static Settings adopt_language(Settings settings, Language new_language, Language previous);

  // Every field; texts byte for byte, `width` as a number.
  bool operator==(const Settings&) const = default;
};

inline Settings clone_settings(const Settings& settings) { return settings; }

}  // namespace tessivo
