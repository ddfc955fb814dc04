#pragma once
// The JSON pieces that the embedded pages show in the UI language: the language list, the
// drawing tools, the key names and the settings page's texts.

#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>

#include "annotation/tool.h"

namespace tessivo {

// {"code", "native"} for each language of [first, end), in index order.
nlohmann::json language_list(std::size_t first, std::size_t end);
// {"key": letter, "name": translated name} for each tool, in the order given.
nlohmann::json tool_list(std::span<const Tool> tools);
// Key names as the user's keyboard and language show them: "PrintScreen" -> "PrtSc", then
// each "keys.X" member of the current language's "clip" section under "X", then "~" -> the
// label of the key left of 1 when it is known.
nlohmann::json key_names(const std::optional<std::string>& key_left_of_1_label);
// The same from a given "clip" section.
nlohmann::json key_names_from(const nlohmann::json& clip,
                              const std::optional<std::string>& key_left_of_1_label);
// Adds "language", "texts", "rightToLeft", "languages", "tools" and "names" to an object,
// replacing members of those names; any other value comes back unchanged.
nlohmann::json add_settings_page_texts(nlohmann::json value,
                                       const std::optional<std::string>& key_left_of_1_label);

}  // namespace tessivo
