#include "win/browser/browser_state.h"

namespace tessivo::win {
namespace {

BrowserClock& clock() {
  thread_local BrowserClock current;
  return current;
}

}  // namespace

UiCell<BrowserWindows>& browser_windows_cell() {
  thread_local UiCell<BrowserWindows> cell;
  return cell;
}

bool browser_windows_borrowed() { return browser_windows_cell().is_borrowed(); }

MonotonicTime browser_clock_now() { return clock() ? clock()() : std::chrono::steady_clock::now(); }

BrowserClock set_browser_clock(BrowserClock replacement) {
  return std::exchange(clock(), std::move(replacement));
}

}  // namespace tessivo::win
