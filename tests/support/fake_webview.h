#pragma once
// A fake WebView2 for the Windows tiers, implementing the interfaces the program declares in
// src/win/webview/webview2.h. It behaves as the runtime does where the program relies on it:
// completions and events arrive later through the message loop of the thread that made the
// fake (a hidden window of its own), never inside the call that caused them. It records every
// call in order (options, navigations, scripts, handlers, bounds, visibility, focus, colour,
// cookie queries, posted messages), lets a test raise any event with its fields, and fails any
// call at once or any completion later. A probe the test gives is asked at every entry: a call
// made while it answers true (the browser module's state is held) is a violation.
//
// The same fake is built into tests/support/fake_webview_loader.cpp, the stand-in
// WebView2Loader.dll of the end-to-end tests.

#include <windows.h>
#include <wrl/client.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "win/webview/webview2.h"

namespace tessivo::test {

namespace wv2 = win::wv2;

// One call the program made into the fake.
struct WebViewCall {
  std::string name;       // the slot, such as "Navigate" or "put_Bounds"
  std::string detail;     // its arguments as text
  HWND window = nullptr;  // the controller's host window; null for the environment
};

// How a navigation to an address ends.
struct FakePage {
  std::string address;  // the document's address once loaded; empty: the address asked for
  bool success = true;
  int web_error = 0;  // COREWEBVIEW2_WEB_ERROR_STATUS of a failure
  int http_status = 200;
};

// What the environment was created with.
struct EnvironmentSeen {
  std::string browser_folder;  // "(none)" when none was given
  std::string user_data;
  std::string arguments;
  std::string language;
  std::string target_version;
  bool single_sign_on = false;
};

class FakeWebView2 {
 public:
  FakeWebView2();
  ~FakeWebView2();
  FakeWebView2(const FakeWebView2&) = delete;
  FakeWebView2& operator=(const FakeWebView2&) = delete;

  // CreateCoreWebView2EnvironmentWithOptions.
  HRESULT create_environment(
      const wchar_t* browser_folder, const wchar_t* user_data,
      wv2::ICoreWebView2EnvironmentOptions* options,
      wv2::ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler);

  // By default a navigation starts, its document loads at the address asked for and it
  // completes with success; Google answers "/ai" with its AI Mode search page.
  void answer(std::string address, FakePage page);
  // The names of the cookies GetCookies hands back (none by default).
  void set_cookies(std::vector<std::string> names);
  // Every later call of the slot returns `result` at once.
  void fail_at_once(std::string slot, HRESULT result);
  // The completions of the slot report `result`: CreateCoreWebView2EnvironmentWithOptions,
  // CreateCoreWebView2Controller, ExecuteScript or GetCookies.
  void fail_later(std::string slot, HRESULT result);
  void clear_failures();
  // While it answers true, every call into the fake is a violation.
  void set_busy_probe(std::function<bool()> probe);
  // Called with every call as it is recorded (the stand-in DLL writes its log this way).
  void set_call_sink(std::function<void(const WebViewCall&)> sink);

  std::vector<WebViewCall> calls() const;
  std::vector<WebViewCall> calls_named(std::string_view name) const;
  // The names of the calls made into the window's controller and web view, in order.
  std::vector<std::string> call_names(HWND window) const;
  void clear_calls();
  std::vector<std::string> violations() const;
  std::optional<EnvironmentSeen> environment_seen() const;
  int environments_created() const;

  // The host windows of the controllers made, oldest first.
  std::vector<HWND> hosts() const;
  bool has_web_view(HWND window) const;
  bool controller_closed(HWND window) const;
  std::string source(HWND window) const;
  // The last navigation id given out in the window.
  uint64_t navigation_id(HWND window) const;
  // The handlers registered with the window's web view, by event name, in order.
  std::vector<std::string> handlers(HWND window) const;

  // Events raised at once, as the runtime raises them from its message loop.
  struct Starting {
    bool cancelled = false;
    uint64_t id = 0;
  };
  // The id is the window's next one unless given.
  Starting raise_navigation_starting(HWND window, std::string uri, bool user_initiated,
                                     bool redirected, std::optional<uint64_t> id = std::nullopt);
  // `http_status` none: the arguments have no ICoreWebView2NavigationCompletedEventArgs2.
  void raise_navigation_completed(HWND window, uint64_t id, bool success, int web_error,
                                  std::optional<int> http_status);
  void raise_dom_content_loaded(HWND window, uint64_t id);
  // Whether the program marked the request handled.
  bool raise_new_window_requested(HWND window, std::string uri);
  // The state the program left: COREWEBVIEW2_PERMISSION_STATE.
  int raise_permission_requested(HWND window, std::string uri, int kind);
  void raise_document_title_changed(HWND window, std::wstring title);
  // From the document at `source`; none: the view's own document. `is_string` false: the text
  // is the JSON of another kind of value.
  void raise_web_message(HWND window, std::wstring text,
                         std::optional<std::string> source = std::nullopt, bool is_string = true);
  // The whole default course of a navigation (starting, document, completion), each step
  // posted; as the program's Navigate does it.
  void navigate_later(HWND window, std::string uri);
  // Makes the web view's document the given address (no events).
  void set_source(HWND window, std::string address);

  // The fake's own window, which delivers its completions and takes commands (WM_COPYDATA).
  HWND window() const;
  std::size_t pending_deliveries() const;
  // Called with a command's text; its answer is WM_COPYDATA's result.
  void set_command_handler(std::function<LRESULT(const std::string&)> handler);

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace tessivo::test
