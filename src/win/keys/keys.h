#pragma once
// The keys window of the first-run chain: the page where the user presses the keys that will
// freeze the screen, and the end of the chain when the chain skips it. UI thread only.

#include <windows.h>

#include <nlohmann/json.hpp>
#include <string_view>

namespace tessivo::win {

// With `onboarding` opens the keys window; without, ends the first-run chain (a pending
// invitation may open).
void keys_open(bool onboarding);
void keys_post(const nlohmann::json& message);
// Destroys the window; the capture hotkey stays as it is (finish_keys registers it again).
void keys_close();
// The keys window's cell holds a window.
bool keys_window_open();

// The window and its page, as the frame and the tests reach them.
LRESULT CALLBACK keys_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
void on_keys_message(std::string_view text);
HWND keys_window();
bool keys_window_borrowed();

}  // namespace tessivo::win
