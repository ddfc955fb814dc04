#include "win/hotkey/hotkey_services.h"

#include "win/app/app_state.h"
#include "win/app/notices.h"
#include "win/app/settings_in_force.h"
#include "win/guide/guide.h"
#include "win/keys/keys.h"

namespace tessivo::win::hotkey_services {

HWND main_window() { return win::main_window(); }

void set_app_state_hotkey(const std::optional<Hotkey>& hotkey) { set_app_hotkey(hotkey); }

std::shared_ptr<const Settings> current_settings() { return win::current_settings(); }

std::optional<std::string> apply_settings(Settings settings) {
  auto applied = win::apply_settings(std::move(settings));
  if (applied) return std::nullopt;
  return applied.error().text();
}

std::optional<std::string> settings_file_mistake() { return win::settings_file_mistake(); }

void notify_error(std::string_view title, std::string_view text) { win::notify_error(title, text); }

void keys_post(const nlohmann::json& message) { win::keys_post(message); }
void keys_close() { win::keys_close(); }
void guide_open() { win::guide_open(); }

}  // namespace tessivo::win::hotkey_services
