#include "win/browser/spare_window.h"

#include <string>

#include "query/google.h"
#include "win/browser/browser.h"
#include "win/browser/browser_state.h"
#include "win/browser/browser_windows.h"

namespace tessivo::win {

void ensure_spare_browser_window() {
  const auto spare = with_browser_list(
      [](BrowserWindowList& l) { return l.spare_window_status(browser_clock_now()); });
  if (spare) {
    if (!spare->loading && !spare->fresh) reload_spare_window(window_of(spare->window));
    return;
  }
  // A failure (no WebView2, say) is dropped: the next call tries again.
  if (auto made = create_browser_window(true)) reload_spare_window(*made);
}

void reload_spare_window(HWND window) {
  with_browser_list([&](BrowserWindowList& l) { l.set_loading(handle_value(window), true); });
  if (!navigate_browser_window(window, kAiModeUrl)) {
    with_browser_list([&](BrowserWindowList& l) { l.set_loading(handle_value(window), false); });
  }
}

void arm_spare_window_timer() {
  if (with_browser_windows([](BrowserWindows& s) { return s.spare_timer != 0; })) return;
  const UINT_PTR timer = SetTimer(nullptr, 0, 3000, spare_window_timer_proc);
  with_browser_windows([&](BrowserWindows& s) { s.spare_timer = timer; });
}

void CALLBACK spare_window_timer_proc(HWND, UINT, UINT_PTR id, DWORD) {
  try {
    KillTimer(nullptr, id);
    with_browser_windows([](BrowserWindows& s) { s.spare_timer = 0; });
    ensure_spare_browser_window();
  } catch (...) {
    // nothing leaves a timer procedure
  }
}

}  // namespace tessivo::win
