#pragma once
// The key page, as the rest of the program reaches it.

#include <nlohmann/json.hpp>

namespace tessivo::win {

void keys_post(const nlohmann::json& message);
void keys_close();
// The keys window's cell holds a window.
bool keys_window_open();

}  // namespace tessivo::win
