#pragma once
// The "How to use" window: the presentation above a footer with "Start", "Open the settings"
// and, while nobody is signed in to Google, an offer to sign in. UI thread only.

#include <windows.h>

#include <nlohmann/json.hpp>
#include <string_view>

#include "base/error.h"

namespace tessivo::win {

// Opens the guide, or restores and raises the open one.
void guide_open();
void guide_close();
// After every reload and apply of the settings: the title in the language now in force, and
// the page's settings and texts.
void guide_refresh();
// The guide's cell holds a window.
bool guide_window_open();
// Tells an open guide page the Google sign-in state.
void guide_push_account(bool signed_in);
// One object to the page; dropped while the page is not set up.
void guide_post(const nlohmann::json& message);

LRESULT CALLBACK guide_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// One message text of the page.
void on_guide_message(std::string_view text);
// The page could not be set up: the guide closes and says so.
void guide_failed(const Error& error);

// The open guide's window, else null.
HWND guide_window();
// The guide's record is held further up the stack.
bool guide_window_borrowed();

}  // namespace tessivo::win
