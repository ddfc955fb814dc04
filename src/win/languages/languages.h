#pragma once
// The language chooser, the first window of the first-run chain: however it ends (a choice, a
// close or a failure) the chain goes on to keys_open. UI thread only.

#include <windows.h>

#include <string_view>

namespace tessivo::win {

// Opens the chooser unless it is open; with `onboarding` its end leads on to the keys page.
void languages_open(bool onboarding);
// Destroys the chooser when it is open; the chain does not go on.
void languages_close();
// The chooser's cell holds a window.
bool languages_window_open();

LRESULT CALLBACK languages_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// A message of the page, as text.
void on_languages_message(std::string_view text);

// The open chooser, else null.
HWND languages_window();

}  // namespace tessivo::win
