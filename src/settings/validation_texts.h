#pragma once
// The English texts of the settings check, translated when a message is made. Templates
// carry their placeholders; each message begins with the key it concerns.

#include <array>
#include <cstddef>
#include <string_view>

#include "settings/settings.h"
#include "text/text.h"

namespace tessivo::validation_text {

inline constexpr std::string_view HOTKEY_NOT_SET = english("hotkey: the hotkey is not set.");
inline constexpr std::string_view NO_COLORS = english("colors: at least one colour is needed.");
// {bad}: the colour as written.
inline constexpr std::string_view BAD_COLOR =
    english("colors: “{bad}” is not a colour; it should look like \"#RRGGBB\".");
inline constexpr std::string_view BAD_WIDTH = english("width: the width must be from 1 to 50.");
// {name}: "tools" or "queries" as they are; {side}: side_text; {ends}: ends_text.
inline constexpr std::string_view BAD_ALIGN =
    english("panels.{name}: for a panel {side} align can only be {ends}.");
inline constexpr std::string_view BUTTON_WITHOUT_NAME =
    english("buttons: a button has no name (name).");
// {}: the button's name.
inline constexpr std::string_view BUTTON_WITHOUT_PROMPT =
    english("buttons: the button “{}” has no mini prompt (prompt).");
// {}: the button's name.
inline constexpr std::string_view BAD_KEY =
    english("buttons: the key of the button “{}” must be one Latin letter or digit.");
// {name}: the button's name; {key}: the key in upper case; {owner}: an owner text.
inline constexpr std::string_view KEY_TAKEN =
    english("buttons: the button “{name}” has the key {key}, which {owner} has already.");
// Owner texts; {}: the tool's translated name or the button's name.
inline constexpr std::string_view TOOL_OWNER = english("the tool “{}”");
inline constexpr std::string_view BUTTON_OWNER = english("the button “{}”");

// Where a panel stands, by Side value: bottom, top, left, right.
inline constexpr std::array<std::string_view, 4> SIDE_TEXTS = {
    english("below"), english("above"), english("on the left"), english("on the right")};
// The ends a panel on that side may align to.
inline constexpr std::string_view ENDS_BELOW_ABOVE = english("\"left\" or \"right\"");
inline constexpr std::string_view ENDS_BESIDE = english("\"top\" or \"bottom\"");

// English; translate before filling.
constexpr std::string_view side_text(Side side) {
  return SIDE_TEXTS[static_cast<std::size_t>(side) % SIDE_TEXTS.size()];
}
constexpr std::string_view ends_text(Side side) {
  return side == Side::bottom || side == Side::top ? ENDS_BELOW_ABOVE : ENDS_BESIDE;
}

}  // namespace tessivo::validation_text
