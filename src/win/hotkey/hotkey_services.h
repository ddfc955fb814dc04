#pragma once
// What the capture hotkey needs of the rest of the program: the application state, the
// settings in force, the notices, the keys page and the guide. Each forwards to the module
// that owns it (hotkey_services.cpp).

#include <windows.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "hotkey/hotkey.h"
#include "settings/settings.h"

namespace tessivo::win::hotkey_services {

// The main window (`main_hwnd`), or null before start-up created it.
HWND main_window();

// Sets the application state's hotkey; nothing while no state is stored.
void set_app_state_hotkey(const std::optional<Hotkey>& hotkey);

// `current_settings`.
std::shared_ptr<const Settings> current_settings();
// `apply_settings`: nothing on success, else its message.
std::optional<std::string> apply_settings(Settings settings);

// The application state's `file_mistake`.
std::optional<std::string> settings_file_mistake();

// `notify_error`: the error balloon, also printed as "title: text".
void notify_error(std::string_view title, std::string_view text);

// The keys page and the guide.
void keys_post(const nlohmann::json& message);
void keys_close();
void guide_open();

}  // namespace tessivo::win::hotkey_services
