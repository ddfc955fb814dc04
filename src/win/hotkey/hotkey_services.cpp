// TEMPORARY STAND-INS until the application state, the settings in force, the notices, the
// keys page and the guide exist: see hotkey_services.h.
#include "win/hotkey/hotkey_services.h"

#include "win/app/notices.h"

namespace tessivo::win::hotkey_services {

HWND main_window() { return nullptr; }

std::optional<AppHotkey> app_state_hotkey() { return std::nullopt; }

void set_app_state_hotkey(const std::optional<Hotkey>&) {}

std::shared_ptr<const Settings> current_settings() {
  return std::make_shared<const Settings>(
      Settings::default_for(current_language.load(std::memory_order_relaxed)));
}

std::optional<std::string> apply_settings(Settings) {
  return std::string("the settings cannot be applied before start-up");
}

void notify_error(std::string_view title, std::string_view text) {
  win::notify_error(title, text);
}

void keys_post(const nlohmann::json&) {}
void keys_close() {}
void guide_open() {}

}  // namespace tessivo::win::hotkey_services
