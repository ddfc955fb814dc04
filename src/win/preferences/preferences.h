#pragma once
// The settings window, as the rest of the program reaches it.

#include <string_view>

#include <nlohmann/json.hpp>

namespace tessivo::win {

void settings_open();
void settings_close();
// After a reload of the file or an apply that changed the language.
void push_settings();
void push_file_problem(std::string_view text);
// The update status object (update_status_json).
void push_updates(const nlohmann::json& status);
// The models status object (models_status_json).
void push_models(const nlohmann::json& status);

}  // namespace tessivo::win
