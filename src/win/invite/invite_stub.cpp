// TEMPORARY: the invitation window is not built yet. The sign-in answer is stored; nothing
// is shown; the settings page hears of it.
#include <string>

#include "win/app/app_state.h"
#include "win/invite/invite.h"
#include "win/preferences/preferences.h"
#include "win/stubs/stub_calls.h"

namespace tessivo::win {

void invite_open() { record_stub_call("invite_open()"); }
bool take_invite_pending() { return false; }
void invite_close() { record_stub_call("invite_close()"); }

void on_sign_in_state_at_start(bool signed_in) {
  record_stub_call(std::string("on_sign_in_state_at_start(") + (signed_in ? "true" : "false") +
                   ")");
  set_google_signed_in(signed_in ? SignedIn::yes : SignedIn::no);
  push_account(signed_in);
}

void on_sign_in_state(bool signed_in) {
  record_stub_call(std::string("on_sign_in_state(") + (signed_in ? "true" : "false") + ")");
  set_google_signed_in(signed_in ? SignedIn::yes : SignedIn::no);
  push_account(signed_in);
}

}  // namespace tessivo::win
