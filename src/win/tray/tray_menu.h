#pragma once
// The notification-area icon's menu, light or dark like the system.

#include <windows.h>

#include <optional>
#include <string_view>

#include "tray/menu.h"

namespace tessivo::win {

// Two unnamed exports of uxtheme.dll (ordinals 135 and 136) that make menus dark. They are
// not documented, so both may be missing; menus then keep the system's look.
struct MenuTheme {
  using SetPreferredMode = int(WINAPI*)(int mode);  // 2 dark, 0 the default
  using FlushMenuThemes = void(WINAPI*)();
  SetPreferredMode set_preferred_mode = nullptr;
  FlushMenuThemes flush = nullptr;
  bool available() const { return set_preferred_mode && flush; }
};

// Looked up once per process.
const MenuTheme& dark_menu_theme();

// True when the user's Windows colour mode is dark ("SystemUsesLightTheme" reads 0).
bool menus_should_be_dark();

// Shows the menu at the cursor and returns what was chosen (None when dismissed). The
// caller carries the command out.
TrayMenuCommand show_tray_menu(HWND window, std::string_view hotkey_text,
                               std::optional<std::string_view> update_text);

}  // namespace tessivo::win
