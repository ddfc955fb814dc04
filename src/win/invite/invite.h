#pragma once
// The sign-in invitation, as the rest of the program reaches it.

namespace tessivo::win {

void invite_close();
// The start-up answer to the Google sign-in question.
void on_sign_in_state_at_start(bool signed_in);

}  // namespace tessivo::win
