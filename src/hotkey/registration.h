#pragma once
// The capture hotkey's registration on the main window, and how a hotkey on the key left of 1
// follows the keyboard layout of the foreground window: that key is VK_OEM_3 on a US layout
// and another virtual key on many others, so a registration made for one layout would miss
// the key under the next. The window's effects and the layouts come in through two small
// interfaces; src/win/hotkey gives the real ones.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "base/ui_cell.h"
#include "hotkey/hotkey.h"

namespace tessivo {

// Hotkey ids on the main window: the capture hotkey, and the one test_hotkey holds a moment.
inline constexpr int capture_hotkey_id = 1;
inline constexpr int test_hotkey_id = 2;
// The timer that checks the foreground layout while the installed layouts disagree.
inline constexpr std::uintptr_t layout_timer_id = 18507;
inline constexpr std::uint32_t layout_timer_ms = 200;
// VK_OEM_3, the key left of 1 on a US layout, for layouts that give no usable key there.
inline constexpr std::uint16_t default_left_of_1_vk = 192;

// What is registered as the capture hotkey now.
struct RegisteredHotkey {
  Hotkey hotkey;
  bool failed = false;          // the last attempt to follow a new layout failed
  std::uint16_t failed_vk = 0;  // the layout key it failed with, while `failed`
  std::uint16_t vk = 0;         // the virtual key registered now
  bool layout_timer = false;    // the layout timer runs
};

// Who keeps the capture hotkey off meanwhile: the settings page while it records a new one
// (else that key would freeze the screen), the keys window while it is open (else its own
// key would look taken there).
enum class HotkeyHolder : std::uint8_t { SettingsPage, KeysWindow };

struct HotkeyHolds {
  std::uint8_t holders = 0;       // one bit per HotkeyHolder
  std::optional<Hotkey> waiting;  // registered when the last hold goes
};

// What is registered, and who holds the hotkey off. The holds sit beside the borrowed record
// because no call made while they change can come back here.
class RegisteredHotkeyCell : public UiCell<RegisteredHotkey> {
 public:
  HotkeyHolds holds;
};

// A layout's key left of 1 from its two lookups: the virtual key of scan code 41 and that
// key's character (0 when it types none).
std::uint16_t layout_key(std::uint32_t vk, std::uint32_t character);
// True when neighbours of the list have different keys; one layout never disagrees.
bool layout_keys_disagree(std::span<const std::uint16_t> keys);

// The keyboard layouts, each seen as its key left of 1 (layout_key).
class KeyboardLayouts {
 public:
  virtual ~KeyboardLayouts() = default;
  // The layout of the foreground window's thread.
  virtual std::uint16_t foreground_key() = 0;
  // The installed layouts, in the system's order.
  virtual std::vector<std::uint16_t> installed_keys() = 0;
};

// The hotkeys and the layout timer of the main window.
class HotkeyWindow {
 public:
  virtual ~HotkeyWindow() = default;
  virtual bool register_key(int id, std::uint32_t modifiers, std::uint16_t vk) = 0;
  virtual void unregister_key(int id) = 0;
  virtual void set_layout_timer(bool running) = 0;
};

// Registers the hotkey as capture_hotkey_id in place of any earlier one; false when the
// system refuses it, and then nothing is registered. While the hotkey is held off it is only
// tested and kept for the end of the holds.
bool register_hotkey(RegisteredHotkeyCell& cell, HotkeyWindow& window, KeyboardLayouts& layouts,
                     const Hotkey& hotkey);
// True when the hotkey could be registered right now; nothing stays registered.
bool test_hotkey(HotkeyWindow& window, KeyboardLayouts& layouts, const Hotkey& hotkey);
// Moves a key-left-of-1 registration to the foreground layout's key and runs the layout timer
// while the installed layouts disagree. Nothing for other hotkeys.
void follow_keyboard_layout(RegisteredHotkeyCell& cell, HotkeyWindow& window,
                            KeyboardLayouts& layouts);
// Takes the registration out of the cell, unregisters it and stops its timer; false when
// nothing was registered. While held, drops the hotkey kept for the end of the holds.
bool unregister_hotkey(RegisteredHotkeyCell& cell, HotkeyWindow& window);
// One hold per holder: the first hold unregisters the hotkey and keeps it; when the last hold
// goes, the hotkey kept (the one put in force meanwhile, if any) is registered again. Taking
// a hold twice or releasing one not held does nothing. A refusal is not reported.
void set_hotkey_suspended(RegisteredHotkeyCell& cell, HotkeyWindow& window,
                          KeyboardLayouts& layouts, HotkeyHolder holder, bool suspend);

}  // namespace tessivo
