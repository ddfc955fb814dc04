#include "win/browser/navigation.h"

#include <optional>
#include <string>
#include <variant>

#include "browser/navigation_policy.h"
#include "text/text.h"
#include "win/base/error.h"
#include "win/base/text.h"
#include "win/browser/browser.h"
#include "win/browser/browser_state.h"
#include "win/browser/browser_windows.h"
#include "win/browser/query_run.h"
#include "win/browser/spare_window.h"
#include "win/invite/invite.h"
#include "win/shell/open.h"
#include "win/webview/co_string.h"

namespace tessivo::win {
namespace {

using Microsoft::WRL::ComPtr;

template <typename Args>
std::optional<std::string> uri_of(Args* args) {
  const auto uri = read_co_string([&](LPWSTR* out) { return args->get_Uri(out); });
  if (!uri) return std::nullopt;
  return narrow(*uri);
}

template <typename Args>
std::optional<UINT64> navigation_id_of(Args* args) {
  UINT64 id = 0;
  if (FAILED(args->get_NavigationId(&id))) return std::nullopt;
  return id;
}

bool is_older(HWND window, std::optional<UINT64> id) {
  return id && with_browser_list([&](BrowserWindowList& l) {
           return l.is_older_navigation(handle_value(window), *id);
         });
}

// After a return from Google's sign-in: the spare window signs in too, and the state is asked
// again.
void after_sign_in() {
  const auto spare = with_browser_list(
      [](BrowserWindowList& l) { return l.spare_window_status(browser_clock_now()); });
  if (spare) {
    reload_spare_window(window_of(spare->window));
  } else {
    ensure_spare_browser_window();
  }
  query_google_sign_in(on_sign_in_state);
}

}  // namespace

HRESULT on_navigation_starting(HWND window, wv2::ICoreWebView2NavigationStartingEventArgs* args) {
  const WindowHandle handle = handle_value(window);
  with_browser_list([&](BrowserWindowList& l) { l.set_loaded_at(handle, std::nullopt); });
  const std::optional<std::string> address = uri_of(args);
  if (!address) return S_OK;
  if (is_accounts_page(*address)) {
    with_browser_list([&](BrowserWindowList& l) { l.set_sign_in_visited(handle); });
  }
  const auto mode =
      with_browser_list([&](BrowserWindowList& l) { return l.running_request_mode(handle); });
  if (mode == Mode::images) {
    if (std::optional<std::string> exact = exact_matches_url(*address)) {
      (void)args->put_Cancel(TRUE);
      with_browser_list(
          [&](BrowserWindowList& l) { l.set_pending_url(handle, std::move(*exact)); });
      PostMessageW(window, kNavigatePending, 0, 0);
      return S_OK;
    }
  }
  BOOL user_initiated = FALSE, redirected = FALSE;
  if (SUCCEEDED(args->get_IsUserInitiated(&user_initiated)) &&
      SUCCEEDED(args->get_IsRedirected(&redirected)) && user_initiated && !redirected &&
      leads_outside_google(*address)) {
    (void)args->put_Cancel(TRUE);
    (void)open_web_address(*address);  // a failure is ignored
    return S_OK;
  }
  if (const auto id = navigation_id_of(args)) {
    with_browser_list([&](BrowserWindowList& l) { l.note_navigation_started(handle, *id); });
  }
  return S_OK;
}

HRESULT on_new_window_requested(wv2::ICoreWebView2NewWindowRequestedEventArgs* args) {
  LPWSTR raw = nullptr;
  if (const HRESULT read = args->get_Uri(&raw); FAILED(read)) {
    CoTaskMemFree(raw);
    return read;
  }
  const std::string address = raw ? narrow(raw) : std::string();
  CoTaskMemFree(raw);
  // No window opens inside the program.
  if (const HRESULT handled = args->put_Handled(TRUE); FAILED(handled)) return handled;
  (void)open_web_address(address);  // a failure is ignored
  return S_OK;
}

HRESULT on_permission_requested(HWND window, wv2::ICoreWebView2PermissionRequestedEventArgs* args) {
  wv2::COREWEBVIEW2_PERMISSION_KIND kind{};
  if (FAILED(args->get_PermissionKind(&kind)) ||
      kind != wv2::COREWEBVIEW2_PERMISSION_KIND_MICROPHONE) {
    return S_OK;
  }
  // Only Google's search site, and only while the window asks a question aloud.
  const std::optional<std::string> origin = uri_of(args);
  if (!origin || !is_search_site_origin(*origin)) return S_OK;
  const auto kind_of_request = with_browser_list(
      [&](BrowserWindowList& l) { return l.current_request_kind(handle_value(window)); });
  if (kind_of_request == QueryKind::Voice) {
    (void)args->put_State(wv2::COREWEBVIEW2_PERMISSION_STATE_ALLOW);
  }
  return S_OK;
}

HRESULT on_navigation_completed(HWND window, wv2::ICoreWebView2NavigationCompletedEventArgs* args) {
  const WindowHandle handle = handle_value(window);
  if (is_older(window, navigation_id_of(args))) return S_OK;
  with_browser_list([&](BrowserWindowList& l) { l.set_loading(handle, false); });
  BOOL success = FALSE;
  if (FAILED(args->get_IsSuccess(&success)) || success) return S_OK;
  wv2::COREWEBVIEW2_WEB_ERROR_STATUS status{};
  if (SUCCEEDED(args->get_WebErrorStatus(&status)) &&
      status == wv2::COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED) {
    return S_OK;
  }
  bool server_answered = false;
  ComPtr<wv2::ICoreWebView2NavigationCompletedEventArgs2> args2;
  if (SUCCEEDED(args->QueryInterface(wv2::ICoreWebView2NavigationCompletedEventArgs2::iid,
                                     reinterpret_cast<void**>(args2.GetAddressOf()))) &&
      args2) {
    int http_status = 0;
    server_answered = SUCCEEDED(args2->get_HttpStatusCode(&http_status)) && http_status != 0;
  }
  AfterFailedLoad decided = with_browser_list(
      [&](BrowserWindowList& l) { return l.decide_after_failed_load(handle, server_answered); });
  if (auto* again = std::get_if<LoadAgain>(&decided)) {
    if (auto opened = navigate_browser_window(window, again->url); !opened) {
      auto request =
          with_browser_list([&](BrowserWindowList& l) { return l.take_pending_request(handle); });
      if (request) {
        fail_query(window, std::move(*request), opened.error().text());
      } else {
        notify_google_window_failure(opened.error());
      }
    }
  } else if (auto* failed = std::get_if<FailRequest>(&decided)) {
    fail_query(window, std::move(failed->request), translate("Google's page didn't open."));
  }
  return S_OK;
}

HRESULT on_dom_content_loaded(HWND window, wv2::ICoreWebView2* web_view,
                              wv2::ICoreWebView2DOMContentLoadedEventArgs* args) {
  if (is_older(window, navigation_id_of(args))) return S_OK;
  if (web_view) {
    const auto source = read_co_string([&](LPWSTR* out) { return web_view->get_Source(out); });
    if (source && !is_accounts_page(narrow(*source))) {
      const SignInVisit visit = with_browser_list(
          [&](BrowserWindowList& l) { return l.take_sign_in_visited(handle_value(window)); });
      if (visit.was_visited && !visit.spare) after_sign_in();
    }
  }
  run_pending_script(window, web_view);
  return S_OK;
}

}  // namespace tessivo::win
