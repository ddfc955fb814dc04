#pragma once
// The capture hotkey as the settings write it ("PrintScreen", "Ctrl+Shift+S", "Ctrl+~") and
// as RegisterHotKey takes it.

#include <cstdint>
#include <string>
#include <string_view>

#include "base/error.h"

namespace tessivo {

// RegisterHotKey's modifier flags, under names that do not clash with <windows.h>.
namespace hotkey_modifier {
inline constexpr std::uint32_t alt = 0x0001;
inline constexpr std::uint32_t control = 0x0002;
inline constexpr std::uint32_t shift = 0x0004;
inline constexpr std::uint32_t win = 0x0008;
inline constexpr std::uint32_t no_repeat = 0x4000;  // always set: holding the keys fires once
}  // namespace hotkey_modifier

struct Hotkey {
  // The key left of 1 (scan code 41), whose virtual key each keyboard layout decides.
  bool key_left_of_1 = false;
  // The virtual key; for the key left of 1 the character written in the text (96 "`",
  // 126 "~", 1105 "ё"), which registration does not use.
  std::uint16_t vk = 0;
  std::uint32_t modifiers = hotkey_modifier::no_repeat;

  bool operator==(const Hotkey&) const = default;
};

// The hotkey of a text, or the translated message that says what is wrong with it.
Result<Hotkey> parse_hotkey(std::string_view text);

// "Another program has taken {}." in the current language, with the hotkey's text.
std::string hotkey_taken_message(std::string_view text);

}  // namespace tessivo
