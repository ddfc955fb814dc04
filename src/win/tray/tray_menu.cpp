#include "win/tray/tray_menu.h"

#include "text/text.h"
#include "win/base/handles.h"
#include "win/base/text.h"

namespace tessivo::win {
namespace {

MenuTheme load_menu_theme() {
  MenuTheme theme;
  // Kept loaded for the life of the process, with the functions taken from it.
  HMODULE uxtheme = LoadLibraryExW(L"uxtheme.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (!uxtheme) return theme;
  auto set = GetProcAddress(uxtheme, MAKEINTRESOURCEA(135));
  auto flush = GetProcAddress(uxtheme, MAKEINTRESOURCEA(136));
  if (!set || !flush) return theme;
  theme.set_preferred_mode =
      reinterpret_cast<MenuTheme::SetPreferredMode>(reinterpret_cast<void*>(set));
  theme.flush = reinterpret_cast<MenuTheme::FlushMenuThemes>(reinterpret_cast<void*>(flush));
  return theme;
}

void apply_menu_mode(int mode) {
  const MenuTheme& theme = dark_menu_theme();
  if (!theme.available()) return;
  theme.set_preferred_mode(mode);
  theme.flush();
}

}  // namespace

const MenuTheme& dark_menu_theme() {
  static const MenuTheme theme = load_menu_theme();
  return theme;
}

bool menus_should_be_dark() {
  DWORD value = 1, size = sizeof value;
  const LSTATUS status = RegGetValueW(
      HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
      L"SystemUsesLightTheme", RRF_RT_REG_DWORD, nullptr, &value, &size);
  return status == ERROR_SUCCESS && value == 0;
}

TrayMenuCommand show_tray_menu(HWND window, std::string_view hotkey_text,
                               std::optional<std::string_view> update_text) {
  const bool dark = menus_should_be_dark();
  UniqueMenu menu(CreatePopupMenu());
  if (!menu) return TrayMenuCommand::None;
  for (const TrayMenuItem& item : tray_menu_items(hotkey_text, update_text)) {
    if (item.separator) {
      AppendMenuW(menu.get(), MF_SEPARATOR, 0, nullptr);
    } else {
      AppendMenuW(menu.get(), MF_STRING, item.id, wide(item.text).c_str());
    }
  }
  UINT flags = TPM_RIGHTBUTTON | TPM_RETURNCMD;
  if (is_right_to_left(current_language.load())) flags |= TPM_LAYOUTRTL;
  POINT cursor{};
  GetCursorPos(&cursor);
  // Without the foreground the menu would not close on a click elsewhere.
  SetForegroundWindow(window);
  apply_menu_mode(dark ? 2 : 0);
  const BOOL chosen = TrackPopupMenu(menu.get(), flags, cursor.x, cursor.y, 0, window, nullptr);
  apply_menu_mode(0);
  PostMessageW(window, WM_NULL, 0, 0);
  return tray_menu_command(static_cast<std::uint32_t>(chosen));
}

}  // namespace tessivo::win
