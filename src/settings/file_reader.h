#pragma once
// Reading the settings file: its text becomes a record, or one error that says what is
// wrong and where. Reading never touches the disk. The messages are English in every
// language; validation messages are the only translated ones.

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "settings/settings.h"
#include "toml/toml.h"

namespace tessivo {

struct SettingsFileError {
  std::string message;
  std::optional<toml::Range> place;  // the bytes the message is about
  std::vector<std::string> keys;     // the path of keys down to what failed, outermost first
  std::string document;              // the whole text that was read

  // "TOML parse error at line L, column C", the line with a bar above and carets below it,
  // and the message; every line ends with an LF.
  std::string text() const;
};

// The record the text describes, with the defaults of current_language for what it leaves
// out; not validated. The first problem met wins.
std::expected<Settings, SettingsFileError> read_settings_toml(std::string_view text);

// read_settings_toml, then validate_settings: the error is the located text of the reading
// error or the validation message alone.
Result<Settings> parse_settings(std::string_view text);

// True when the text is TOML whose top level has the key `language`, whatever its value.
bool file_sets_language(std::string_view text);

// Absent for "auto", the language with exactly that code, or the invalid-value error.
Result<std::optional<Language>> parse_language(std::string_view text);

}  // namespace tessivo
