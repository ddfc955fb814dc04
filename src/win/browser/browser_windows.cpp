#include "win/browser/browser_windows.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "browser/page_scripts.h"
#include "browser/placement.h"
#include "browser/title.h"
#include "query/scripts.h"
#include "text/text.h"
#include "win/app/notices.h"
#include "win/base/com_handler.h"
#include "win/base/dpi.h"
#include "win/base/dwm.h"
#include "win/base/error.h"
#include "win/base/text.h"
#include "win/browser/browser.h"
#include "win/browser/navigation.h"
#include "win/browser/query_run.h"
#include "win/browser/shared_environment.h"
#include "win/browser/sign_in.h"
#include "win/browser/spare_window.h"
#include "win/card/card.h"
#include "win/invite/invite.h"
#include "win/tray/tray_icon.h"
#include "win/webview/co_string.h"

namespace tessivo::win {
namespace {

using Microsoft::WRL::ComPtr;

constexpr wv2::COREWEBVIEW2_COLOR kBackground{255, 32, 32, 32};

std::optional<ControllerPtr> controller_of(HWND window) {
  return with_browser_list(
      [&](BrowserWindowList& l) { return l.controller_of(handle_value(window)); });
}

std::optional<BrowserRecord> remove_window(HWND window) {
  return with_browser_list(
      [&](BrowserWindowList& l) { return l.remove_browser_window(handle_value(window)); });
}

void remove_and_destroy(HWND window) {
  if (auto record = remove_window(window)) destroy_browser_window(std::move(*record));
}

bool register_window_class() {
  static bool registered = false;
  if (registered) return true;
  static const HBRUSH background = CreateSolidBrush(RGB(32, 32, 32));  // kept for the process
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = browser_window_proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = background;
  wc.lpszClassName = kBrowserWindowClass;
  registered = RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  return registered;
}

IntRect to_int_rect(const RECT& r) { return {int32_t(r.left), int32_t(r.top), r.right, r.bottom}; }

IntRect work_area_of(HMONITOR monitor) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (!GetMonitorInfoW(monitor, &info)) return {0, 0, 1024, 768};
  return to_int_rect(info.rcWork);
}

IntRect work_area_under_cursor() {
  POINT cursor{};
  GetCursorPos(&cursor);
  return work_area_of(MonitorFromPoint(cursor, MONITOR_DEFAULTTONEAREST));
}

// Twice: the first move can change the window's DPI and with it the frame.
void move_window(HWND window, const IntRect& r) {
  if (IsZoomed(window)) ShowWindow(window, SW_RESTORE);
  for (int i = 0; i < 2; ++i) {
    SetWindowPos(window, nullptr, r.left, r.top, int(r.width()), int(r.height()),
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

void focus_web_view(const ControllerPtr& controller) {
  (void)controller->MoveFocus(wv2::COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
}

// The window's pending query fails, or the notice is shown.
void fail_pending_navigation(HWND window, const Error& error) {
  auto request = with_browser_list(
      [&](BrowserWindowList& l) { return l.take_pending_request(handle_value(window)); });
  if (request) {
    fail_query(window, std::move(*request), error.text());
  } else {
    notify_google_window_failure(error);
  }
}

HRESULT on_document_title_changed(HWND window, wv2::ICoreWebView2* web_view) {
  if (!web_view || with_browser_list([&](BrowserWindowList& l) {
        return l.has_own_title(handle_value(window));
      })) {
    return S_OK;
  }
  const auto title = read_co_string([&](LPWSTR* out) { return web_view->get_DocumentTitle(out); });
  if (title) SetWindowTextW(window, title->c_str());
  return S_OK;
}

template <typename Handler, typename Callback>
Result<ComPtr<Handler>> handler_for(Callback&& callback) {
  auto handler = make_com_handler<Handler>(Handler::iid, std::forward<Callback>(callback));
  if (!handler) return std::unexpected(hresult_error(E_OUTOFMEMORY));
  return handler;
}

Result<void> checked(HRESULT result) {
  if (FAILED(result)) return std::unexpected(hresult_error(result));
  return {};
}

// Registers a handler that calls `callback`; the token is not kept, as the handlers live as
// long as the web view.
template <typename Target, typename Handler, typename Callback>
Result<void> add_handler(Target* target,
                         HRESULT (STDMETHODCALLTYPE Target::*add)(Handler*, wv2::EventToken*),
                         Callback&& callback) {
  auto handler = handler_for<Handler>(std::forward<Callback>(callback));
  if (!handler) return std::unexpected(handler.error());
  wv2::EventToken token{};
  return checked((target->*add)(handler->Get(), &token));
}

// Steps 3 to 5 of the set-up: bounds, visibility, background, the three scripts and the seven
// handlers.
Result<void> set_up_controller(HWND window, wv2::ICoreWebView2Controller* controller) {
  RECT client{};
  GetClientRect(window, &client);
  if (auto r = checked(controller->put_Bounds(client)); !r) return r;
  if (auto r = checked(controller->put_IsVisible(TRUE)); !r) return r;
  ComPtr<wv2::ICoreWebView2Controller2> controller2;
  if (auto r =
          checked(controller->QueryInterface(wv2::ICoreWebView2Controller2::iid,
                                             reinterpret_cast<void**>(controller2.GetAddressOf())));
      !r) {
    return r;
  }
  if (auto r = checked(controller2->put_DefaultBackgroundColor(kBackground)); !r) return r;
  WebViewPtr web_view;
  if (auto r = checked(controller->get_CoreWebView2(web_view.GetAddressOf())); !r) return r;
  if (!web_view) return std::unexpected(hresult_error(E_POINTER));

  for (const std::string& script : {page_trims_script(), sign_in_bar_script(), speech_script()}) {
    auto ignored =
        handler_for<wv2::ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler>(
            [](HRESULT, LPCWSTR) { return S_OK; });
    if (!ignored) return std::unexpected(ignored.error());
    if (auto r = checked(
            web_view->AddScriptToExecuteOnDocumentCreated(wide(script).c_str(), ignored->Get()));
        !r) {
      return r;
    }
  }

  ComPtr<wv2::ICoreWebView2_2> web_view2;
  if (auto r = checked(web_view->QueryInterface(
          wv2::ICoreWebView2_2::iid, reinterpret_cast<void**>(web_view2.GetAddressOf())));
      !r) {
    return r;
  }
  using wv2::ICoreWebView2;
  Result<void> added =
      add_handler(web_view.Get(), &ICoreWebView2::add_NewWindowRequested,
                  [](ICoreWebView2*, wv2::ICoreWebView2NewWindowRequestedEventArgs* args) {
                    return on_new_window_requested(args);
                  });
  if (added)
    added = add_handler(web_view.Get(), &ICoreWebView2::add_DocumentTitleChanged,
                        [window](ICoreWebView2* sender, IUnknown*) {
                          return on_document_title_changed(window, sender);
                        });
  if (added)
    added = add_handler(
        web_view2.Get(), &wv2::ICoreWebView2_2::add_DOMContentLoaded,
        [window](ICoreWebView2* sender, wv2::ICoreWebView2DOMContentLoadedEventArgs* args) {
          return on_dom_content_loaded(window, sender, args);
        });
  if (added)
    added =
        add_handler(web_view.Get(), &ICoreWebView2::add_NavigationCompleted,
                    [window](ICoreWebView2*, wv2::ICoreWebView2NavigationCompletedEventArgs* args) {
                      return on_navigation_completed(window, args);
                    });
  if (added)
    added =
        add_handler(web_view.Get(), &ICoreWebView2::add_NavigationStarting,
                    [window](ICoreWebView2*, wv2::ICoreWebView2NavigationStartingEventArgs* args) {
                      return on_navigation_starting(window, args);
                    });
  if (added)
    added =
        add_handler(web_view.Get(), &ICoreWebView2::add_WebMessageReceived,
                    [window](ICoreWebView2*, wv2::ICoreWebView2WebMessageReceivedEventArgs* args) {
                      return on_page_message(window, args);
                    });
  if (added)
    added =
        add_handler(web_view.Get(), &ICoreWebView2::add_PermissionRequested,
                    [window](ICoreWebView2*, wv2::ICoreWebView2PermissionRequestedEventArgs* args) {
                      return on_permission_requested(window, args);
                    });
  return added;
}

void on_close(HWND window) {
  auto record = remove_window(window);
  const bool visited = record && record->sign_in_visited;
  if (record) destroy_browser_window(std::move(*record));
  query_google_sign_in(on_sign_in_state);
  if (visited) {
    const auto spare = with_browser_list(
        [](BrowserWindowList& l) { return l.spare_window_status(browser_clock_now()); });
    if (spare) {
      reload_spare_window(window_of(spare->window));
      return;
    }
  }
  ensure_spare_browser_window();
}

void on_navigate_pending(HWND window) {
  const auto url = with_browser_list(
      [&](BrowserWindowList& l) { return l.take_pending_url(handle_value(window)); });
  if (!url) return;
  const auto controller = controller_of(window);
  if (!controller || !*controller) return;  // the address is dropped
  if (auto opened = webview_navigate(controller->Get(), *url); !opened) {
    fail_pending_navigation(window, opened.error());
  }
}

void on_close_if_hidden(HWND window) {
  if (IsWindowVisible(window)) return;
  if (with_browser_list([&](BrowserWindowList& l) { return l.is_spare(handle_value(window)); })) {
    return;
  }
  remove_and_destroy(window);
}

LRESULT handle_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_MOVE:
      if (const auto controller = controller_of(window); controller && *controller) {
        (void)(*controller)->NotifyParentWindowPositionChanged();
      }
      return 0;
    case WM_SIZE:
      if (const auto controller = controller_of(window); controller && *controller) {
        RECT client{};
        GetClientRect(window, &client);
        (void)(*controller)->put_Bounds(client);
      }
      return 0;
    case WM_ACTIVATE: {
      const LRESULT result = DefWindowProcW(window, message, wparam, lparam);
      if (LOWORD(wparam) != WA_INACTIVE) {
        if (const auto controller = controller_of(window); controller && *controller) {
          focus_web_view(*controller);
        }
      }
      return result;
    }
    case WM_CLOSE:
      on_close(window);
      return 0;
    case WM_DPICHANGED: {
      const RECT* suggested = reinterpret_cast<const RECT*>(lparam);
      if (suggested) {
        SetWindowPos(window, nullptr, suggested->left, suggested->top,
                     suggested->right - suggested->left, suggested->bottom - suggested->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
      }
      return 0;
    }
    case kNavigatePending:
      on_navigate_pending(window);
      return 0;
    case kCloseIfHidden:
      on_close_if_hidden(window);
      return 0;
    default:
      return DefWindowProcW(window, message, wparam, lparam);
  }
}

}  // namespace

LRESULT CALLBACK browser_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  try {
    return handle_message(window, message, wparam, lparam);
  } catch (...) {
    return 0;
  }
}

void notify_google_window_failure(const Error& error) {
  notify_error(translate("The Google window didn't open"), window_failure_text(error));
}

Result<HWND> create_browser_window(bool spare) {
  if (!register_window_class()) {
    return fail(std::string(translate("The window wasn't made:")) + " " + last_os_error().text() +
                ".");
  }
  const IntRect r = browser_window_rect(work_area_under_cursor());
  const HWND window = CreateWindowExW(0, kBrowserWindowClass, L"Tessivo", WS_OVERLAPPEDWINDOW,
                                      r.left, r.top, int(r.width()), int(r.height()), nullptr,
                                      nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!window)
    return fail(std::string(translate("The window wasn't made:")) + " " + last_os_error().text() +
                ".");
  const BOOL dark = TRUE;
  DwmSetWindowAttribute(window, kDwmUseImmersiveDarkMode, &dark, sizeof dark);
  std::vector<UniqueIcon> icons = set_window_icons(window);
  with_browser_list([&](BrowserWindowList& l) {
    l.add_browser_window(handle_value(window), std::move(icons), spare);
  });

  struct Start {
    EnvironmentPtr environment;
    bool starting = false;
  };
  const Start start = with_browser_windows([](BrowserWindows& s) {
    return Start{s.environment, s.environment_starting};
  });
  Result<void> started;
  if (start.environment) {
    started = create_browser_controller(start.environment.Get(), window);
  } else if (!start.starting) {
    started = start_webview_environment();
  }
  if (!started) {
    if (auto record = remove_window(window)) {
      destroy_browser_window(std::move(*record));
    } else if (IsWindow(window)) {
      DestroyWindow(window);
    }
    return std::unexpected(started.error());
  }
  return window;
}

Result<void> webview_navigate(wv2::ICoreWebView2Controller* controller, std::string_view address) {
  WebViewPtr web_view;
  if (const HRESULT got = controller->get_CoreWebView2(web_view.GetAddressOf()); FAILED(got)) {
    return std::unexpected(hresult_error(got));
  }
  if (!web_view) return std::unexpected(hresult_error(E_POINTER));
  if (const HRESULT navigated = web_view->Navigate(wide(address).c_str()); FAILED(navigated)) {
    return std::unexpected(hresult_error(navigated));
  }
  return {};
}

Result<void> navigate_browser_window(HWND window, std::string_view address) {
  if (const auto controller = controller_of(window); controller && *controller) {
    return webview_navigate(controller->Get(), address);
  }
  with_browser_list(
      [&](BrowserWindowList& l) { l.set_pending_url(handle_value(window), std::string(address)); });
  return {};
}

void bring_browser_to_front(HWND window) {
  ShowWindow(window, IsIconic(window) ? SW_RESTORE : SW_SHOW);
  SetForegroundWindow(window);
  if (const auto controller = controller_of(window); controller && *controller) {
    focus_web_view(*controller);
  }
}

void place_browser_next_to_selection(HWND window) {
  struct Look {
    std::optional<BrowserWindowList::Placement> placement;
    std::vector<WindowHandle> others;
  };
  const Look look = with_browser_list([&](BrowserWindowList& l) {
    Look out{l.placement(handle_value(window)), {}};
    for (const auto& record : l.windows()) {
      if (record.window != handle_value(window)) out.others.push_back(record.window);
    }
    return out;
  });
  if (!look.placement) {
    bring_browser_to_front(window);
    return;
  }
  std::vector<ScreenPoint> corners;
  for (const WindowHandle other : look.others) {
    RECT r{};
    if (IsWindowVisible(window_of(other)) && GetWindowRect(window_of(other), &r)) {
      corners.push_back({int32_t(r.left), int32_t(r.top)});
    }
  }
  const IntRect& s = look.placement->selection;
  const RECT selection{s.left, s.top, s.right, s.bottom};
  const HMONITOR monitor = MonitorFromRect(&selection, MONITOR_DEFAULTTONEAREST);
  const UINT dpi = effective_monitor_dpi(monitor);
  RECT frame{0, 0, 0, 0};
  AdjustWindowRectExForDpi(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0, dpi);
  BesideSelection place;
  place.selection = s;
  place.mode = look.placement->mode;
  place.work_area = work_area_of(monitor);
  place.scale = float(dpi) / 96.0f;
  place.frame_left = frame.left;
  place.frame_bottom = frame.bottom;
  move_window(window, window_beside_selection(place, corners));
  bring_browser_to_front(window);
}

void set_browser_title(HWND window, std::string_view text) {
  const std::optional<std::string> caption = browser_caption(text);
  if (!caption) return;
  with_browser_list([&](BrowserWindowList& l) { l.set_own_title(handle_value(window)); });
  SetWindowTextW(window, wide(*caption).c_str());
}

void fail_browser_window(HWND window, const Error& error) {
  auto request = with_browser_list(
      [&](BrowserWindowList& l) { return l.take_pending_request(handle_value(window)); });
  if (with_browser_list(
          [&](BrowserWindowList& l) { return l.take_answer_card(handle_value(window)); })) {
    close_card();
  }
  if (request) {
    report_query_failure(std::move(*request), error.text(), window);
  } else {
    notify_google_window_failure(error);
  }
  remove_and_destroy(window);
}

void destroy_browser_window(BrowserRecord record) {
  if (record.controller && *record.controller) (void)(*record.controller)->Close();
  DestroyWindow(window_of(record.window));
  record.icons.clear();
  record.controller.reset();
}

void close_all_browser_windows() {
  EnvironmentPtr environment;
  UINT_PTR timer = 0;
  std::vector<BrowserRecord> records;
  with_browser_windows([&](BrowserWindows& s) {
    environment = std::move(s.environment);
    timer = std::exchange(s.spare_timer, 0);
    records = s.list.take_all();
    s.environment_starting = false;
  });
  if (timer) KillTimer(nullptr, timer);
  for (BrowserRecord& record : records) destroy_browser_window(std::move(record));
  environment.Reset();
}

Result<void> open_browser_window(std::string_view address) {
  const std::vector<WindowHandle> url_windows =
      with_browser_list([](BrowserWindowList& l) { return l.url_windows_newest_first(); });
  HWND window = nullptr;
  for (const WindowHandle candidate : url_windows) {
    if (IsWindowVisible(window_of(candidate))) {
      window = window_of(candidate);
      break;
    }
  }
  if (window) {
    if (auto opened = navigate_browser_window(window, address); !opened) return opened;
  } else {
    auto made = create_browser_window(false);
    if (!made) return std::unexpected(made.error());
    window = *made;
    if (auto opened = navigate_browser_window(window, address); !opened) {
      remove_and_destroy(window);
      return opened;
    }
  }
  with_browser_list([&](BrowserWindowList& l) { l.mark_url_window(handle_value(window)); });
  move_window(window, browser_window_rect(work_area_under_cursor()));
  bring_browser_to_front(window);
  return {};
}

void on_browser_controller_created(HWND window, HRESULT result,
                                   wv2::ICoreWebView2Controller* made) {
  if (FAILED(result) || !made) {
    fail_browser_window(window, hresult_error(FAILED(result) ? result : E_POINTER));
    return;
  }
  const ControllerPtr controller(made);
  if (!with_browser_list([&](BrowserWindowList& l) { return l.contains(handle_value(window)); })) {
    (void)controller->Close();
    return;
  }
  if (auto set_up = set_up_controller(window, controller.Get()); !set_up) {
    (void)controller->Close();
    fail_browser_window(window, set_up.error());
    return;
  }
  if (IsWindowVisible(window)) focus_web_view(controller);
  const auto attached = with_browser_list(
      [&](BrowserWindowList& l) { return l.attach_controller(handle_value(window), controller); });
  if (!attached.found) {
    (void)controller->Close();
    return;
  }
  if (attached.pending_url) {
    if (auto opened = webview_navigate(controller.Get(), *attached.pending_url); !opened) {
      fail_pending_navigation(window, opened.error());
    }
  }
  for (SignInAnswer& answer : take_sign_in_queries()) {
    request_google_cookies(controller.Get(), std::move(answer));
  }
}

}  // namespace tessivo::win
