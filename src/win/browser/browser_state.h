#pragma once
// The browser module's UI-thread state: the list of browser windows, the shared WebView2
// environment and the spare window's timer. It is held for one short step at a time and
// never across a call into WebView2, a window function, another module or a callback, which
// may re-enter the module.

#include <windows.h>
#include <wrl/client.h>

#include <chrono>
#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/ui_cell.h"
#include "browser/browser_list.h"
#include "win/base/handles.h"
#include "win/webview/webview2.h"

namespace tessivo::win {

using ControllerPtr = Microsoft::WRL::ComPtr<wv2::ICoreWebView2Controller>;
using EnvironmentPtr = Microsoft::WRL::ComPtr<wv2::ICoreWebView2Environment>;
using WebViewPtr = Microsoft::WRL::ComPtr<wv2::ICoreWebView2>;
using BrowserWindowList = BrowserList<ControllerPtr, std::vector<UniqueIcon>>;
using BrowserRecord = BrowserWindowList::Window;

struct BrowserWindows {
  BrowserWindowList list;
  EnvironmentPtr environment;  // kept until close_all_browser_windows
  UINT_PTR spare_timer = 0;
  bool environment_starting = false;
};

inline WindowHandle handle_value(HWND window) { return reinterpret_cast<WindowHandle>(window); }
inline HWND window_of(WindowHandle value) { return reinterpret_cast<HWND>(value); }

UiCell<BrowserWindows>& browser_windows_cell();

// Runs one step on the state (made on first use) and hands back its result; while the state
// is already held (a re-entered step, which is a fault of the caller) the step is skipped and
// a default result handed back.
template <typename Step>
auto with_browser_windows(Step&& step) {
  using R = std::invoke_result_t<Step, BrowserWindows&>;
  UiCell<BrowserWindows>& cell = browser_windows_cell();
  if (!cell.has_value() && !cell.is_borrowed()) (void)cell.replace(BrowserWindows{});
  auto state = cell.borrow();
  if constexpr (std::is_void_v<R>) {
    if (state) step(**state);
  } else {
    if (!state) return R{};
    return step(**state);
  }
}

template <typename Step>
auto with_browser_list(Step&& step) {
  return with_browser_windows([&](BrowserWindows& s) { return step(s.list); });
}

// Whether a step holds the state right now (tests check this from the fake WebView2).
bool browser_windows_borrowed();

// The clock of the spare window's freshness; tests put their own in place.
using BrowserClock = std::function<MonotonicTime()>;
MonotonicTime browser_clock_now();
BrowserClock set_browser_clock(BrowserClock clock);

}  // namespace tessivo::win
