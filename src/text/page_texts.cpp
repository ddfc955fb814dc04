#include "text/page_texts.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "text/text.h"

namespace tessivo {

nlohmann::json language_list(std::size_t first, std::size_t end) {
  nlohmann::json list = nlohmann::json::array();
  for (std::size_t i = first; i < std::min(end, kLanguageCount); ++i) {
    list.push_back({{"code", LANGUAGES[i].code}, {"native", LANGUAGES[i].native_name}});
  }
  return list;
}

nlohmann::json tool_list(std::span<const Tool> tools) {
  nlohmann::json list = nlohmann::json::array();
  for (const Tool tool : tools) {
    list.push_back({{"key", std::string(1, tool_letter(tool))}, {"name", tool_name(tool)}});
  }
  return list;
}

nlohmann::json key_names(const std::optional<std::string>& key_left_of_1_label) {
  return key_names_from(translation_section("clip"), key_left_of_1_label);
}

nlohmann::json key_names_from(const nlohmann::json& clip,
                              const std::optional<std::string>& key_left_of_1_label) {
  constexpr std::string_view prefix = "keys.";
  nlohmann::json names = {{"PrintScreen", "PrtSc"}};
  if (clip.is_object()) {
    for (const auto& [key, label] : clip.items()) {
      if (key.starts_with(prefix) && label.is_string()) names[key.substr(prefix.size())] = label;
    }
  }
  if (key_left_of_1_label) names["~"] = *key_left_of_1_label;
  return names;
}

nlohmann::json add_settings_page_texts(nlohmann::json value,
                                       const std::optional<std::string>& key_left_of_1_label) {
  if (!value.is_object()) return value;
  const Language language = current_language.load(std::memory_order_relaxed);
  std::array<Tool, kToolCount> tools{};
  for (std::size_t i = 0; i < kToolCount; ++i) tools[i] = static_cast<Tool>(i);
  value["language"] = LANGUAGES[language].code;
  value["texts"] = translation_section("settings");
  value["rightToLeft"] = is_right_to_left(language);
  value["languages"] = language_list(0, kLanguageCount);
  value["tools"] = tool_list(tools);
  value["names"] = key_names(key_left_of_1_label);
  return value;
}

}  // namespace tessivo
