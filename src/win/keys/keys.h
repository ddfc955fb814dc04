#pragma once
// The key page, as the rest of the program reaches it.

#include <nlohmann/json.hpp>

namespace tessivo::win {

// With `onboarding` opens the keys window; without, ends the first-run chain (a pending
// invitation may open).
void keys_open(bool onboarding);
void keys_post(const nlohmann::json& message);
void keys_close();
// The keys window's cell holds a window.
bool keys_window_open();

}  // namespace tessivo::win
