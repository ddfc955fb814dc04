#pragma once
// What the language chooser's page is told when it opens.

#include <nlohmann/json.hpp>

#include "text/text.h"

namespace tessivo {

// The six official languages of the United Nations, in the order the page shows them.
inline constexpr std::string_view kUnLanguages[] = {"en", "zh", "es", "ar", "fr", "ru"};

// The "init" message for the page in `current`, with `windows` the language Windows uses
// (English when it is none of the program's).
nlohmann::json languages_init_message(Language current, Language windows);

}  // namespace tessivo
