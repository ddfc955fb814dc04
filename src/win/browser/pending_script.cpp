#include <optional>
#include <string>

#include "query/page_message.h"
#include "win/base/com_handler.h"
#include "win/base/error.h"
#include "win/base/text.h"
#include "win/browser/browser_state.h"
#include "win/browser/browser_windows.h"
#include "win/browser/query_run.h"
#include "win/webview/co_string.h"

namespace tessivo::win {

void run_pending_script(HWND window, wv2::ICoreWebView2* web_view) {
  const WindowHandle handle = handle_value(window);
  std::optional<QueryRequest> request =
      with_browser_list([&](BrowserWindowList& l) { return l.take_request_to_run(handle); });
  if (!request) {
    // The empty AI Mode page with nothing to run: the spare window is fresh from now on.
    if (!web_view) return;
    const auto source = read_co_string([&](LPWSTR* out) { return web_view->get_Source(out); });
    if (source && is_empty_ai_mode_page(narrow(*source))) {
      const MonotonicTime now = browser_clock_now();
      with_browser_list([&](BrowserWindowList& l) { l.set_loaded_at(handle, now); });
    }
    return;
  }
  const auto ignored = make_com_handler<wv2::ICoreWebView2ExecuteScriptCompletedHandler>(
      wv2::ICoreWebView2ExecuteScriptCompletedHandler::iid, [](HRESULT, LPCWSTR) { return S_OK; });
  const HRESULT started =
      !web_view  ? E_POINTER
      : !ignored ? E_OUTOFMEMORY
                 : web_view->ExecuteScript(wide(request->script).c_str(), ignored.Get());
  if (FAILED(started)) {
    fail_query(window, std::move(*request), hresult_error(started).text());
    return;
  }
  const bool place = with_browser_list(
      [&](BrowserWindowList& l) { return l.store_running_request(handle, std::move(*request)); });
  if (place) place_browser_next_to_selection(window);
}

}  // namespace tessivo::win
