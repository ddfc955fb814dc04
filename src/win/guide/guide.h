#pragma once
// The "How to use" window, as the rest of the program reaches it.

namespace tessivo::win {

void guide_open();
void guide_close();
// After every reload and apply of the settings.
void guide_refresh();
// The guide's cell holds a window.
bool guide_window_open();
// Tells an open guide page the Google sign-in state.
void guide_push_account(bool signed_in);

}  // namespace tessivo::win
