#pragma once
// The settings as the embedded pages see them: one JSON object with the keys of the file.

#include <nlohmann/json.hpp>

#include "base/error.h"
#include "settings/settings.h"

namespace tessivo {

// Every member always present: an absent key or icon is null, no language is "auto".
nlohmann::json settings_to_json(const Settings& settings);

// Strict types, unknown members refused at every level, missing ones taken from the
// defaults of current_language; the error is the message alone, with no place.
Result<Settings> settings_from_json(const nlohmann::json& value);

}  // namespace tessivo
