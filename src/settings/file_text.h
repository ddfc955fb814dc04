#pragma once
// The settings file as the program writes it: the whole text from one record, with a comment
// block in current_language above every key. Reading accepts any layout; this one binds the
// writer only.

#include <string>
#include <string_view>

#include "settings/settings.h"

namespace tessivo {

// The whole file: UTF-8, LF line ends, no byte-order mark, ending with an LF.
std::string settings_file_text(const Settings& settings);

// The text as a TOML basic string, quotes included. Broken UTF-8 is written as U+FFFD so
// that the file always reads back.
std::string quote_toml_string(std::string_view text);

// The width as a TOML number: a whole number without a decimal point, any other value as
// the shortest decimal that reads back as the same 32-bit float. Never with an exponent.
std::string width_text(float width);

}  // namespace tessivo
