#pragma once
// The items of the notification-area icon's menu and what each id means.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessivo {

enum class TrayMenuCommand { Screenshot, Settings, Guide, Update, Support, Exit, None };

struct TrayMenuItem {
  std::uint32_t id = 0;  // 0 for the separator
  std::string text;      // translated; empty for the separator
  bool separator = false;
};

// In menu order. The hotkey text follows a tab (shown right-aligned like a shortcut) and
// ends with a left-to-right mark, so that it keeps its order in a mirrored menu. The update
// item is there only when the updater gives a text.
std::vector<TrayMenuItem> tray_menu_items(std::string_view hotkey_text,
                                          std::optional<std::string_view> update_text);

// 0 (dismissed) and unknown ids give None.
TrayMenuCommand tray_menu_command(std::uint32_t id);

}  // namespace tessivo
