#pragma once
// Whether a record may be put in force: the checks that the types alone do not make.

#include <optional>
#include <string>

#include "settings/settings.h"

namespace tessivo {

// Nothing for a valid record; otherwise the first problem as one sentence in
// current_language, beginning with the key it concerns.
std::optional<std::string> validate_settings(const Settings& settings);

}  // namespace tessivo
