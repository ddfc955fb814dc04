#include "win/browser/sign_in.h"

#include <memory>
#include <string>
#include <utility>

#include "browser/navigation_policy.h"
#include "query/google.h"
#include "win/app/notices.h"
#include "win/base/com_handler.h"
#include "win/base/error.h"
#include "win/base/text.h"
#include "win/browser/browser.h"
#include "win/browser/browser_state.h"
#include "win/webview/co_string.h"

namespace tessivo::win {
namespace {

using Microsoft::WRL::ComPtr;

std::vector<SignInAnswer>& sign_in_queries() {
  thread_local std::vector<SignInAnswer> queries;
  return queries;
}

void unknown(const Error& error) {
  print_error_line("Whether anyone is signed in to Google is unknown: " + error.text());
}

// Whether the list holds one of the cookies that mean someone is signed in.
bool holds_sign_in_cookie(wv2::ICoreWebView2CookieList* list) {
  UINT count = 0;
  if (FAILED(list->get_Count(&count))) return false;
  for (UINT i = 0; i < count; ++i) {
    ComPtr<wv2::ICoreWebView2Cookie> cookie;
    if (FAILED(list->GetValueAtIndex(i, cookie.GetAddressOf())) || !cookie) continue;
    const auto name = read_co_string([&](LPWSTR* out) { return cookie->get_Name(out); });
    if (name && is_sign_in_cookie(narrow(*name))) return true;
  }
  return false;
}

HRESULT on_google_cookies(const SignInAnswer& answer, HRESULT result,
                          wv2::ICoreWebView2CookieList* list) {
  if (FAILED(result)) {
    unknown(hresult_error(result));
  } else if (list && answer) {
    answer(holds_sign_in_cookie(list));
  }
  return S_OK;
}

}  // namespace

void query_google_sign_in(std::function<void(bool)> answer) {
  const auto found =
      with_browser_list([](BrowserWindowList& l) { return l.first_with_controller(); });
  if (found && found->second) {
    request_google_cookies(found->second.Get(), std::move(answer));
    return;
  }
  sign_in_queries().push_back(std::move(answer));
  ensure_spare_browser_window();
}

std::vector<SignInAnswer> take_sign_in_queries() { return std::exchange(sign_in_queries(), {}); }

void request_google_cookies(wv2::ICoreWebView2Controller* controller, SignInAnswer answer) {
  WebViewPtr web_view;
  HRESULT result = controller->get_CoreWebView2(web_view.GetAddressOf());
  if (SUCCEEDED(result) && !web_view) result = E_POINTER;
  ComPtr<wv2::ICoreWebView2_2> web_view2;
  if (SUCCEEDED(result)) {
    result = web_view->QueryInterface(wv2::ICoreWebView2_2::iid,
                                      reinterpret_cast<void**>(web_view2.GetAddressOf()));
  }
  ComPtr<wv2::ICoreWebView2CookieManager> cookies;
  if (SUCCEEDED(result)) result = web_view2->get_CookieManager(cookies.GetAddressOf());
  if (SUCCEEDED(result) && !cookies) result = E_POINTER;
  if (SUCCEEDED(result)) {
    auto handler = make_com_handler<wv2::ICoreWebView2GetCookiesCompletedHandler>(
        wv2::ICoreWebView2GetCookiesCompletedHandler::iid,
        [answer = std::move(answer)](HRESULT done, wv2::ICoreWebView2CookieList* list) mutable {
          return on_google_cookies(std::exchange(answer, {}), done, list);  // once at most
        });
    const std::wstring address = wide("https://" + std::string(kSearchHost) + "/");
    result = handler ? cookies->GetCookies(address.c_str(), handler.Get()) : E_OUTOFMEMORY;
  }
  if (FAILED(result)) unknown(hresult_error(result));
}

}  // namespace tessivo::win
