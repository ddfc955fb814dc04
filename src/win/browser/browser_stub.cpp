// TEMPORARY: the browser windows are not built yet; these record their calls only, and the
// sign-in question is never answered (the state stays unknown).
#include "win/browser/browser.h"

#include "win/stubs/stub_calls.h"

namespace tessivo::win {

void ensure_spare_browser_window() { record_stub_call("ensure_spare_browser_window()"); }

void close_all_browser_windows() { record_stub_call("close_all_browser_windows()"); }

void query_google_sign_in(std::function<void(bool)>) {
  record_stub_call("query_google_sign_in()");
}

}  // namespace tessivo::win
