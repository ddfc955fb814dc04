#include "hotkey/finish_keys.h"

#include "text/text.h"

namespace tessivo {
namespace {

// Puts the hotkey of the settings in force back on the main window, or says why it can't.
void register_hotkey_in_force(RegisteredHotkeyCell& cell, KeyboardLayouts& layouts,
                              KeysPageHost& host, HotkeyWindow& window) {
  unregister_hotkey(cell, window);
  const std::string text = host.settings_in_force()->hotkey;
  const Result<Hotkey> parsed = parse_hotkey(text);
  std::string reason;
  if (!parsed) {
    reason = parsed.error().text();
  } else if (register_hotkey(cell, window, layouts, *parsed)) {
    host.set_hotkey_in_force(*parsed);
    return;
  } else {
    reason = hotkey_taken_message(text);
  }
  host.set_hotkey_in_force(std::nullopt);
  host.notify_error(
      translate("The hotkey doesn't work"),
      reason + " " + std::string(translate("A click on the icon takes a screenshot.")));
}

}  // namespace

void finish_keys(const std::optional<std::string>& text, RegisteredHotkeyCell& cell,
                 KeyboardLayouts& layouts, KeysPageHost& host) {
  if (text) {
    const std::shared_ptr<const Settings> settings = host.settings_in_force();
    if (*text != settings->hotkey) {
      if (auto mistake = host.settings_file_mistake()) {
        host.keys_post({{"type", "problem"}, {"text", *mistake}});
        return;
      }
      Settings chosen = *settings;
      chosen.hotkey = *text;
      if (const auto message = host.apply_settings(std::move(chosen))) {
        host.keys_post({{"type", "problem"}, {"text", *message}});
        return;
      }
    }
  }
  host.keys_close();
  if (HotkeyWindow* window = host.main_window()) {
    // Put in force under the keys window's hold, so that its end registers the hotkey once
    // (or leaves it to the settings page's hold when that one stays).
    register_hotkey_in_force(cell, layouts, host, *window);
    set_hotkey_suspended(cell, *window, layouts, HotkeyHolder::KeysWindow, false);
  }
  host.guide_open();
}

}  // namespace tessivo
