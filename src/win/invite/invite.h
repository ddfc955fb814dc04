#pragma once
// The sign-in invitation, as the rest of the program reaches it.

namespace tessivo::win {

// Opens the invitation unless one is open.
void invite_open();
void invite_close();
// The first-run chain's mark that an invitation waits for its end: read and cleared at once.
bool take_invite_pending();
// The start-up answer to the Google sign-in question.
void on_sign_in_state_at_start(bool signed_in);
// The answer of every later check (after the settings window opens, a browser window closes,
// a return from Google's sign-in).
void on_sign_in_state(bool signed_in);

}  // namespace tessivo::win
