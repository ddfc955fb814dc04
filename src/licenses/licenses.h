#pragma once
// The licences message of the settings page: the open-source components the program is
// made of or downloads, with their licence texts (data/licenses/components.json), and the
// program's own licence (LICENSE).

#include <nlohmann/json.hpp>
#include <string_view>

namespace tessivo {

// {"type": "licenses", "components", "texts", "license"} from the built-in list and licence.
nlohmann::json licenses_message();

// The same from a component list's text. A list that is not an object holding the arrays
// "components" and "texts" gives "type" and "license" only.
nlohmann::json licenses_message(std::string_view component_list, std::string_view license);

}  // namespace tessivo
