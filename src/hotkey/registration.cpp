#include "hotkey/registration.h"

#include <utility>

namespace tessivo {
namespace {

std::uint16_t registration_vk(KeyboardLayouts& layouts, const Hotkey& hotkey) {
  return hotkey.key_left_of_1 ? layouts.foreground_key() : hotkey.vk;
}

std::uint8_t holder_bit(HotkeyHolder holder) {
  return static_cast<std::uint8_t>(1u << static_cast<unsigned>(holder));
}

}  // namespace

std::uint16_t layout_key(std::uint32_t vk, std::uint32_t character) {
  if (vk == 0 || vk > 0xFFFF || character == 0) return default_left_of_1_vk;
  return static_cast<std::uint16_t>(vk);
}

bool layout_keys_disagree(std::span<const std::uint16_t> keys) {
  for (std::size_t i = 1; i < keys.size(); ++i) {
    if (keys[i] != keys[i - 1]) return true;
  }
  return false;
}

bool register_hotkey(RegisteredHotkeyCell& cell, HotkeyWindow& window, KeyboardLayouts& layouts,
                     const Hotkey& hotkey) {
  // Only a re-entered handler could hold the cell; the registration it holds stays its own.
  if (cell.is_borrowed()) return false;
  if (cell.holds.holders != 0) {
    cell.holds.waiting.reset();
    if (!test_hotkey(window, layouts, hotkey)) return false;
    cell.holds.waiting = hotkey;
    return true;
  }
  unregister_hotkey(cell, window);
  const std::uint16_t vk = registration_vk(layouts, hotkey);
  if (!window.register_key(capture_hotkey_id, hotkey.modifiers, vk)) return false;
  (void)cell.replace(RegisteredHotkey{hotkey, false, 0, vk, false});
  follow_keyboard_layout(cell, window, layouts);
  return true;
}

bool test_hotkey(HotkeyWindow& window, KeyboardLayouts& layouts, const Hotkey& hotkey) {
  if (!window.register_key(test_hotkey_id, hotkey.modifiers, registration_vk(layouts, hotkey)))
    return false;
  window.unregister_key(test_hotkey_id);
  return true;
}

void follow_keyboard_layout(RegisteredHotkeyCell& cell, HotkeyWindow& window,
                            KeyboardLayouts& layouts) {
  auto borrow = cell.borrow();
  if (!borrow) return;
  RegisteredHotkey& reg = **borrow;
  if (!reg.hotkey.key_left_of_1) return;
  const std::uint16_t now = layouts.foreground_key();
  if (now == reg.vk) {
    // Back on the registered key: a layout that failed before is tried again when it returns,
    // since whatever held its keys may have let go of them meanwhile.
    reg.failed = false;
  } else if (!(reg.failed && now == reg.failed_vk)) {
    window.unregister_key(capture_hotkey_id);
    if (window.register_key(capture_hotkey_id, reg.hotkey.modifiers, now)) {
      reg.vk = now;
      reg.failed = false;
    } else {
      // The previous key goes back, and this layout is not retried until it changes.
      window.register_key(capture_hotkey_id, reg.hotkey.modifiers, reg.vk);
      reg.failed = true;
      reg.failed_vk = now;
    }
  }
  const std::vector<std::uint16_t> keys = layouts.installed_keys();
  const bool disagree = layout_keys_disagree(keys);
  if (disagree != reg.layout_timer) {
    window.set_layout_timer(disagree);
    reg.layout_timer = disagree;
  }
}

bool unregister_hotkey(RegisteredHotkeyCell& cell, HotkeyWindow& window) {
  if (cell.holds.holders != 0) return std::exchange(cell.holds.waiting, std::nullopt).has_value();
  auto taken = cell.take();
  if (!taken || !*taken) return false;
  window.unregister_key(capture_hotkey_id);
  if ((*taken)->layout_timer) window.set_layout_timer(false);
  return true;
}

void set_hotkey_suspended(RegisteredHotkeyCell& cell, HotkeyWindow& window,
                          KeyboardLayouts& layouts, HotkeyHolder holder, bool suspend) {
  HotkeyHolds& holds = cell.holds;
  const std::uint8_t bit = holder_bit(holder);
  if (suspend == ((holds.holders & bit) != 0)) return;
  if (suspend) {
    if (holds.holders == 0) {
      std::optional<Hotkey> registered;
      if (auto borrow = cell.borrow()) registered = (*borrow)->hotkey;
      unregister_hotkey(cell, window);
      holds.waiting = registered;
    }
    holds.holders |= bit;
    return;
  }
  holds.holders &= static_cast<std::uint8_t>(~bit);
  if (holds.holders != 0) return;
  if (auto waiting = std::exchange(holds.waiting, std::nullopt))
    register_hotkey(cell, window, layouts, *waiting);
}

}  // namespace tessivo
