#pragma once
// The program's icon in the notification area, the program icon as a Windows icon and the
// icons of the program's other windows.

#include <windows.h>

#include <optional>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/ui_cell.h"
#include "tray/icon_pixels.h"
#include "win/base/handles.h"

namespace tessivo::win {

// The icon is identified to the shell by its window and id 1. Dropping a TrayIcon whose
// icons are still held removes it from the notification area.
struct TrayIcon {
  HWND window = nullptr;
  UniqueIcon small_icon;
  std::optional<UniqueIcon> large_icon;

  TrayIcon(HWND window, UniqueIcon small_icon, std::optional<UniqueIcon> large_icon);
  TrayIcon(TrayIcon&& other) noexcept;
  TrayIcon& operator=(TrayIcon&& other) noexcept;
  ~TrayIcon();

  // Adds the icon (also again, after the taskbar was recreated).
  Result<void> add() const;
  // Takes the icon out of the notification area and destroys both icon handles.
  void remove();
};

Result<TrayIcon> add_tray_icon(HWND window);

// The UI thread's notification-area cell.
UiCell<TrayIcon>& tray_icon_cell();
// Stores the icon; one stored before is removed first.
void set_tray_icon(TrayIcon icon);
// Empties the cell; the caller removes or drops what it gets.
std::optional<TrayIcon> take_tray_icon();
// After "TaskbarCreated": adds the stored icon again; a failure is dropped.
void add_tray_icon_again();

// `text` as UTF-16 into a fixed field of `capacity` units: at most capacity - 1 units and
// a NUL, cut even inside a surrogate pair.
void copy_to_wide_buffer(wchar_t* field, std::size_t capacity, std::string_view text);

// The program icon at size x size pixels, at least 16.
Result<UniqueIcon> create_program_icon(int size);
// An icon from premultiplied pixels.
Result<UniqueIcon> icon_from_pixels(const IconPixels& pixels);

// Small and big program icons for `window` at its DPI; the caller destroys them after the
// window is gone. An icon that cannot be made is left out.
std::vector<UniqueIcon> set_window_icons(HWND window);

}  // namespace tessivo::win
