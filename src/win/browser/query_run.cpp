#include "win/browser/query_run.h"

#include <memory>
#include <optional>
#include <string>

#include "browser/query_run.h"
#include "win/app/notices.h"
#include "win/base/com_handler.h"
#include "win/base/error.h"
#include "win/base/text.h"
#include "win/browser/browser_state.h"
#include "win/browser/browser_windows.h"
#include "win/browser/spare_window.h"
#include "win/card/card.h"
#include "win/clipboard/clipboard.h"
#include "win/overlay/overlay_results.h"
#include "win/webview/co_string.h"

namespace tessivo::win {
namespace {

// The query run's world on WebView2 and Win32. `web_view`: the one a document event named,
// used in place of the controller's.
struct WinQueryPlatform {
  wv2::ICoreWebView2* web_view = nullptr;

  template <typename Step>
  auto with_list(Step&& step) {
    return with_browser_list(std::forward<Step>(step));
  }

  MonotonicTime now() { return browser_clock_now(); }

  Result<WindowHandle> create_window(bool spare) {
    Result<HWND> made = create_browser_window(spare);
    if (!made) return std::unexpected(made.error());
    return handle_value(*made);
  }

  Result<void> navigate(WindowHandle window, std::string_view address) {
    return navigate_browser_window(window_of(window), address);
  }

  void set_title(WindowHandle window, std::string_view text) {
    set_browser_title(window_of(window), text);
  }

  void show_beside_selection(WindowHandle window) {
    place_browser_next_to_selection(window_of(window));
  }

  WebViewPtr web_view_of(WindowHandle window) {
    if (web_view) return WebViewPtr(web_view);
    const auto controller =
        with_browser_list([&](BrowserWindowList& l) { return l.controller_of(window); });
    WebViewPtr out;
    if (controller && *controller) (void)(*controller)->get_CoreWebView2(out.GetAddressOf());
    return out;
  }

  Result<void> run_script(WindowHandle window, std::string_view script) {
    const WebViewPtr view = web_view_of(window);
    if (!view) return std::unexpected(hresult_error(E_POINTER));
    const auto ignored = make_com_handler<wv2::ICoreWebView2ExecuteScriptCompletedHandler>(
        wv2::ICoreWebView2ExecuteScriptCompletedHandler::iid,
        [](HRESULT, LPCWSTR) { return S_OK; });
    if (!ignored) return std::unexpected(hresult_error(E_OUTOFMEMORY));
    const HRESULT started = view->ExecuteScript(wide(script).c_str(), ignored.Get());
    if (FAILED(started)) return std::unexpected(hresult_error(started));
    return {};
  }

  std::optional<std::string> page_address(WindowHandle window) {
    const WebViewPtr view = web_view_of(window);
    if (!view) return std::nullopt;
    const auto source = read_co_string([&](LPWSTR* out) { return view->get_Source(out); });
    if (!source) return std::nullopt;
    return narrow(*source);
  }

  void post_to_page(WindowHandle window, std::string_view text) {
    if (const WebViewPtr view = web_view_of(window)) {
      (void)view->PostWebMessageAsString(wide(text).c_str());
    }
  }

  bool is_visible(WindowHandle window) { return IsWindowVisible(window_of(window)) != FALSE; }

  void close_if_hidden(WindowHandle window) {
    PostMessageW(window_of(window), kCloseIfHidden, 0, 0);
  }

  Result<void> copy_picture(const Image& picture, WindowHandle owner) {
    return copy_image_to_clipboard(window_of(owner), picture);
  }

  void notify_error(std::string_view title, std::string_view text) {
    win::notify_error(title, text);
  }

  void post_voice_event(WindowHandle overlay, VoiceEvent event) {
    (void)win::post_voice_event(window_of(overlay), std::make_unique<VoiceEvent>(std::move(event)));
  }

  bool spare_timer_armed() {
    return with_browser_windows([](BrowserWindows& s) { return s.spare_timer != 0; });
  }
  void arm_spare_timer() { arm_spare_window_timer(); }

  void set_card_text(std::string_view text, bool waiting) { win::set_card_text(text, waiting); }
  void close_card() { win::close_card(); }
};

}  // namespace

void run_pending_script(HWND window, wv2::ICoreWebView2* web_view) {
  WinQueryPlatform platform{web_view};
  query_run::run_pending_script(platform, handle_value(window));
}

HRESULT on_page_message(HWND window, wv2::ICoreWebView2WebMessageReceivedEventArgs* args) {
  if (!args) return S_OK;
  const auto text =
      read_co_string([&](LPWSTR* out) { return args->TryGetWebMessageAsString(out); });
  const auto source = read_co_string([&](LPWSTR* out) { return args->get_Source(out); });
  if (!text || !source) return S_OK;
  WinQueryPlatform platform;
  query_run::on_page_message(platform, handle_value(window), std::optional(narrow(*text)),
                             narrow(*source));
  return S_OK;
}

void fail_query(HWND window, QueryRequest request, std::string_view text) {
  WinQueryPlatform platform;
  query_run::fail_query(platform, handle_value(window), std::move(request), text);
}

void report_query_failure(QueryRequest request, std::string_view text, HWND owner) {
  WinQueryPlatform platform;
  query_run::report_query_failure(platform, std::move(request), text, handle_value(owner));
}

Result<void> open_query_in_browser(std::string_view address, QueryRequest request,
                                   std::optional<IntRect> selection) {
  WinQueryPlatform platform;
  return query_run::open_query_in_browser(platform, address, std::move(request), selection);
}

void release_card_window() {
  WinQueryPlatform platform;
  query_run::release_card_window(platform);
}

void stop_voice_question() {
  WinQueryPlatform platform;
  query_run::stop_voice_question(platform);
}

void abort_voice_question() {
  WinQueryPlatform platform;
  query_run::abort_voice_question(platform);
}

}  // namespace tessivo::win
