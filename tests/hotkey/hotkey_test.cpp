#include "hotkey/hotkey.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "../text/language_scope.h"

namespace tessivo {
namespace {

namespace mod = hotkey_modifier;
constexpr std::uint32_t nr = mod::no_repeat;

Hotkey key(std::uint16_t vk, std::uint32_t modifiers = 0) { return {false, vk, nr | modifiers}; }
Hotkey left_of_1(std::uint16_t character, std::uint32_t modifiers = 0) {
  return {true, character, nr | modifiers};
}

struct ParseCase {
  std::string text;
  std::variant<Hotkey, std::string> expected;  // the hotkey, or the message
};

TEST(ParseHotkey, Cases) {
  const std::string two_keys = " has two keys, and one is needed, with Ctrl, Shift, Alt or Win.";
  const ParseCase cases[] = {
      // Names of keys, in any letter case.
      {"PrintScreen", key(44)},
      {"print", key(44)},
      {"PRTSC", key(44)},
      {"End", key(35)},
      {"home", key(36)},
      {"PageUp", key(33)},
      {"PAGEDOWN", key(34)},
      {"Insert", key(45)},
      {"Delete", key(46)},
      {"Space", key(32)},
      {"Pause", key(19)},
      {"a", key('A')},
      {"Z", key('Z')},
      {"0", key('0')},
      {"9", key('9')},
      {"f", key('F')},  // a letter, not a function key
      // Function keys, leading zeros allowed.
      {"F1", key(112)},
      {"F07", key(118)},
      {"f24", key(135)},
      {"F0001", key(112)},
      {"F0", "The key “F0” in “F0” is unknown."},
      {"F25", "The key “F25” in “F25” is unknown."},
      {"F100", "The key “F100” in “F100” is unknown."},
      {"F1a", "The key “F1a” in “F1a” is unknown."},
      {"F-1", "The key “F-1” in “F-1” is unknown."},
      // Modifiers: any order, before or after the key, counted once.
      {"Ctrl+Shift+S", key('S', mod::control | mod::shift)},
      {"ctrl + shift + s", key('S', mod::control | mod::shift)},
      {"CTRL+S", key('S', mod::control)},
      {"Control+S", key('S', mod::control)},
      {"S+Alt", key('S', mod::alt)},
      {"Alt+Alt+X", key('X', mod::alt)},
      {"Win+Shift+Alt+Ctrl+F12", key(123, mod::win | mod::shift | mod::alt | mod::control)},
      // Unicode blanks around parts.
      {"\tAlt\u00A0+\u3000x\n", key('X', mod::alt)},
      // The key left of 1, by the character each keyboard prints on it.
      {"Ctrl+~", left_of_1('~', mod::control)},
      {"Ctrl+`", left_of_1('`', mod::control)},
      {"Ctrl+ё", left_of_1(0x451, mod::control)},
      {"Ctrl+Ё", left_of_1(0x451, mod::control)},
      {"~", left_of_1('~')},
      // Unknown parts, also empty ones; the part as trimmed, the text as given.
      {"print screen", "The key “print screen” in “print screen” is unknown."},
      {"Ctrl+Shift+", "The key “” in “Ctrl+Shift+” is unknown."},
      {"Ctrl++S", "The key “” in “Ctrl++S” is unknown."},
      {"+", "The key “” in “+” is unknown."},
      {"", "The key “” in “” is unknown."},
      {" Ctrl + Foo ", "The key “Foo” in “ Ctrl + Foo ” is unknown."},
      {"Foo+A", "The key “Foo” in “Foo+A” is unknown."},
      {"Ctrl+ä", "The key “ä” in “Ctrl+ä” is unknown."},
      {"Ctrl+Esc", "The key “Esc” in “Ctrl+Esc” is unknown."},
      // A placeholder typed into the text stays as typed.
      {"{text}+A", "The key “{text}” in “{text}+A” is unknown."},
      // A second key, known or not.
      {"A+Foo", "“A+Foo”" + two_keys},
      {"A+B", "“A+B”" + two_keys},
      {"Ctrl+~+1", "“Ctrl+~+1”" + two_keys},
      {"Ctrl+S+ ", "“Ctrl+S+ ”" + two_keys},
      // No key at all.
      {"Ctrl+Shift", "“Ctrl+Shift” has no key itself."},
      {"Shift+Shift", "“Shift+Shift” has no key itself."},
      {" win ", "“ win ” has no key itself."},
  };
  for (const auto& c : cases) {
    const Result<Hotkey> got = parse_hotkey(c.text);
    if (const auto* hotkey = std::get_if<Hotkey>(&c.expected)) {
      ASSERT_TRUE(got.has_value()) << c.text << ": " << got.error().text();
      EXPECT_EQ(got->key_left_of_1, hotkey->key_left_of_1) << c.text;
      EXPECT_EQ(got->vk, hotkey->vk) << c.text;
      EXPECT_EQ(got->modifiers, hotkey->modifiers) << c.text;
    } else {
      ASSERT_FALSE(got.has_value()) << c.text;
      EXPECT_EQ(got.error().text(), std::get<std::string>(c.expected)) << c.text;
    }
  }
}

TEST(ParseHotkey, MessagesAreInTheCurrentLanguage) {
  test::LanguageScope german(test::code("de"));
  for (const char* text : {"Ctrl+Foo", "A+B", "Ctrl"}) {
    const Result<Hotkey> got = parse_hotkey(text);
    ASSERT_FALSE(got.has_value());
    const std::string& message = got.error().text();
    EXPECT_NE(message.find(text), std::string::npos) << message;
    EXPECT_EQ(message.find("key"), std::string::npos) << "English left in: " << message;
  }
  EXPECT_EQ(hotkey_taken_message("Ctrl+S").find("Another program"), std::string::npos);
}

TEST(HotkeyTakenMessage, NamesTheText) {
  EXPECT_EQ(hotkey_taken_message("Ctrl+{}"), "Another program has taken Ctrl+{}.");
}

}  // namespace
}  // namespace tessivo
