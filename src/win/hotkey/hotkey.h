#pragma once
// The capture hotkey on the main window: registration as hotkey 1, the key left of 1 following
// the foreground keyboard layout (timer 18507 while the installed layouts disagree), the keys
// page's test of a combination, the suspension while a page captures keys, the label of the
// key left of 1, and the end of the keys page. UI thread only.

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

#include "hotkey/hotkey.h"
#include "hotkey/registration.h"
#include "text/text.h"

namespace tessivo::win {

// A layout's key left of 1: the virtual key of scan code 41, or VK_OEM_3 when the layout
// gives none that types a character.
std::uint16_t layout_key_of(HKL layout);

// The keyboard layouts of this session.
class SystemKeyboardLayouts final : public KeyboardLayouts {
 public:
  std::uint16_t foreground_key() override;
  std::vector<std::uint16_t> installed_keys() override;
};
KeyboardLayouts& system_layouts();

// RegisterHotKey, UnregisterHotKey and the layout timer on one window.
class WindowHotkeys final : public HotkeyWindow {
 public:
  explicit WindowHotkeys(HWND window) : window_(window) {}
  bool register_key(int id, std::uint32_t modifiers, std::uint16_t vk) override;
  void unregister_key(int id) override;
  void set_layout_timer(bool running) override;

 private:
  HWND window_;
};

// The UI thread's record of what is registered as hotkey 1.
RegisteredHotkeyCell& registered_hotkey_cell();

// The layouts are the system's; tests hand in their own.
bool register_hotkey(HWND window, const Hotkey& hotkey,
                     KeyboardLayouts& layouts = system_layouts());
bool test_hotkey(HWND window, const Hotkey& hotkey, KeyboardLayouts& layouts = system_layouts());
// Timer 1 and timer 18507 of the main window call it.
void follow_keyboard_layout(HWND window, KeyboardLayouts& layouts = system_layouts());
// Unregisters hotkey 1 and stops its timer, as the main window's destruction does; false when
// nothing was registered.
bool unregister_hotkey(HWND window);
// A hold on the capture hotkey: the settings page while it records keys (its "record"
// messages and the window's close), the keys window while it is open (finish_keys releases
// it). Nothing before the main window exists.
void set_hotkey_suspended(HotkeyHolder holder, bool suspend);

// The character printed on the key left of 1 in the installed layout of `language` (the
// first layout when none is of that language), or none.
std::optional<std::string> key_left_of_1_label(Language language);

// The keys page ends with the hotkey text chosen there, or none.
void finish_keys(const std::optional<std::string>& text);

}  // namespace tessivo::win
