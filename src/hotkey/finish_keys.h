#pragma once
// The end of the keys page of the first-run chain: the chosen hotkey is put in force, the
// keys window's hold on the capture hotkey released, and the chain goes on to the guide.

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "hotkey/registration.h"
#include "settings/settings.h"

namespace tessivo {

// What ending the keys page needs of the rest of the program.
class KeysPageHost {
 public:
  virtual ~KeysPageHost() = default;
  virtual std::shared_ptr<const Settings> settings_in_force() = 0;
  // Writes and applies new settings; nothing on success, else the message for the page.
  virtual std::optional<std::string> apply_settings(Settings settings) = 0;
  // Why the settings file could not be read or parsed; none when it reads.
  virtual std::optional<std::string> settings_file_mistake() = 0;
  virtual void keys_post(const nlohmann::json& message) = 0;
  virtual void keys_close() = 0;
  // The main window's hotkeys, or null while there is no main window.
  virtual HotkeyWindow* main_window() = 0;
  // The application state's hotkey: the one that should be registered.
  virtual void set_hotkey_in_force(const std::optional<Hotkey>& hotkey) = 0;
  virtual void notify_error(std::string_view title, std::string_view text) = 0;
  virtual void guide_open() = 0;
};

// `text` is the hotkey chosen on the page, or none when the window closes without a choice.
// When the choice cannot be applied, or the file has a mistake that a write would lose, the
// page gets the message and stays open.
void finish_keys(const std::optional<std::string>& text, RegisteredHotkeyCell& cell,
                 KeyboardLayouts& layouts, KeysPageHost& host);

}  // namespace tessivo
