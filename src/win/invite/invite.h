#pragma once
// The sign-in invitation, as the rest of the program reaches it.

#include <windows.h>

namespace tessivo::win {

// Opens the invitation unless one is open.
void invite_open();
void invite_close();
// The invitation's popup, null while none is open.
HWND invite_window();
// Its record is held further up the stack (tests ask it at every WebView2 call).
bool invite_window_borrowed();
// The first-run chain's mark that an invitation waits for its end: read and cleared at once.
bool take_invite_pending();
// The start-up answer to the Google sign-in question.
void on_sign_in_state_at_start(bool signed_in);
// The answer of every later check (after the settings window opens, a browser window closes,
// a return from Google's sign-in).
void on_sign_in_state(bool signed_in);

}  // namespace tessivo::win
