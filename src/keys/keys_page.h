#pragma once
// The keys page's messages from the native side: the "init" that answers "ready" and the
// "tried" that says whether a combination is free. The system's answers come in as values,
// so that the pages' own tests get the very messages the program sends.

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "hotkey/hotkey.h"

namespace tessivo {

// The page's language, texts, the keys it proposes first (the default hotkey of the current
// language), the key names and the label of the key left of 1 (`tip`, null when none).
nlohmann::json keys_init_message(const std::optional<std::string>& left_of_1_label);

// What "try" needs of the system: whether a hotkey could be registered now, and Windows'
// switch that gives Print Screen to its own screen capture (none when it cannot be read).
struct KeysTrial {
  std::function<bool(const Hotkey&)> is_free;
  std::function<std::optional<std::uint32_t>()> read_snipping_switch;
};

// The answer to "try": keys that do not parse are neither free nor Windows'; the switch is
// read only for Print Screen alone, and when it cannot be read Windows is taken to hold the
// key exactly when it is not free.
nlohmann::json keys_tried_message(std::string_view hotkey, const KeysTrial& trial);

}  // namespace tessivo
