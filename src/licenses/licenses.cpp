#include "licenses/licenses.h"

#include "base/embedded.h"

namespace tessivo {

nlohmann::json licenses_message(std::string_view component_list, std::string_view license) {
  nlohmann::json message = nlohmann::json::object();
  auto list = nlohmann::json::parse(component_list, nullptr, false);
  if (list.is_object() && list.contains("components") && list["components"].is_array() &&
      list.contains("texts") && list["texts"].is_array()) {
    message["components"] = std::move(list["components"]);
    message["texts"] = std::move(list["texts"]);
  }
  message["type"] = "licenses";
  message["license"] = std::string(license);
  return message;
}

nlohmann::json licenses_message() {
  return licenses_message(embedded::find("data/licenses/components.json").value_or(""),
                          embedded::find("LICENSE").value_or(""));
}

}  // namespace tessivo
