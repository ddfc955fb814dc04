#include "win/browser/shared_environment.h"

#include <filesystem>
#include <utility>
#include <vector>

#include "text/text.h"
#include "win/base/com_handler.h"
#include "win/base/error.h"
#include "win/browser/browser.h"
#include "win/browser/browser_state.h"
#include "win/browser/browser_windows.h"
#include "win/shell/paths.h"
#include "win/webview/environment.h"

namespace tessivo::win {
namespace {

std::vector<EnvironmentRequest>& environment_requests() {
  thread_local std::vector<EnvironmentRequest> requests;
  return requests;
}

std::vector<EnvironmentRequest> take_environment_requests() {
  return std::exchange(environment_requests(), {});
}

void answer(std::vector<EnvironmentRequest> requests, wv2::ICoreWebView2Environment* environment) {
  for (EnvironmentRequest& request : requests) {
    if (request) request(environment);
  }
}

// A request answered with nothing may queue another (a page window's fallback opens the next
// window of the first-run chain): those get nothing too, until none is left, so that none
// waits for a creation that nothing starts.
void answer_nothing_until_empty() {
  for (auto requests = take_environment_requests(); !requests.empty();
       requests = take_environment_requests()) {
    answer(std::move(requests), nullptr);
  }
}

void set_starting(bool starting) {
  with_browser_windows([&](BrowserWindows& s) { s.environment_starting = starting; });
}

}  // namespace

void with_webview_environment(EnvironmentRequest request) {
  const EnvironmentPtr environment =
      with_browser_windows([](BrowserWindows& s) { return s.environment; });
  if (environment) {
    if (request) request(environment.Get());
    return;
  }
  environment_requests().push_back(std::move(request));
  ensure_spare_browser_window();
}

Result<void> start_webview_environment() {
  set_starting(true);
  const std::filesystem::path folder = browser_data_dir();
  std::error_code ignored;  // the creation below reports it if it matters
  std::filesystem::create_directories(folder, ignored);

  const auto options = make_environment_options(kBrowserArguments);
  const auto handler =
      make_com_handler<wv2::ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>(
          wv2::ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler::iid,
          [](HRESULT result, wv2::ICoreWebView2Environment* environment) {
            on_environment_created(result, environment);
            return S_OK;
          });
  const HRESULT started =
      options && handler ? create_webview_environment(folder.c_str(), options.Get(), handler.Get())
                         : E_OUTOFMEMORY;
  if (SUCCEEDED(started)) return {};
  set_starting(false);
  answer_nothing_until_empty();
  return fail(std::string(translate("WebView2 didn't start:")) + " " +
              hresult_error(started).text());
}

Result<void> create_browser_controller(wv2::ICoreWebView2Environment* environment, HWND window) {
  const auto handler =
      make_com_handler<wv2::ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>(
          wv2::ICoreWebView2CreateCoreWebView2ControllerCompletedHandler::iid,
          [window](HRESULT result, wv2::ICoreWebView2Controller* controller) {
            on_browser_controller_created(window, result, controller);
            return S_OK;
          });
  if (!handler) return std::unexpected(hresult_error(E_OUTOFMEMORY));
  const HRESULT requested = environment->CreateCoreWebView2Controller(window, handler.Get());
  if (FAILED(requested)) return std::unexpected(hresult_error(requested));
  return {};
}

void on_environment_created(HRESULT result, wv2::ICoreWebView2Environment* created) {
  if (SUCCEEDED(result) && created) {
    const EnvironmentPtr environment(created);
    EnvironmentPtr earlier;
    const std::vector<WindowHandle> windows = with_browser_windows([&](BrowserWindows& s) {
      earlier = std::exchange(s.environment, environment);
      s.environment_starting = false;
      return s.list.windows_without_controller();
    });
    earlier.Reset();
    answer(take_environment_requests(), environment.Get());
    for (const WindowHandle handle : windows) {
      // A request may have closed a window meanwhile.
      if (!with_browser_list([&](BrowserWindowList& l) { return l.contains(handle); })) continue;
      if (auto made = create_browser_controller(environment.Get(), window_of(handle)); !made) {
        fail_browser_window(window_of(handle), made.error());
      }
    }
    return;
  }
  // Success without an environment counts as an invalid pointer.
  const Error error = hresult_error(FAILED(result) ? result : E_POINTER);
  set_starting(false);
  answer_nothing_until_empty();
  const std::vector<WindowHandle> windows =
      with_browser_list([](BrowserWindowList& l) { return l.windows_without_controller(); });
  if (windows.empty()) {
    notify_google_window_failure(error);
    return;
  }
  for (const WindowHandle handle : windows) fail_browser_window(window_of(handle), error);
}

}  // namespace tessivo::win
