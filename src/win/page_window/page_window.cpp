#include "win/page_window/page_window.h"

#include <utility>

#include "win/base/com_handler.h"
#include "win/base/dpi.h"
#include "win/base/dwm.h"
#include "win/base/error.h"
#include "win/base/text.h"
#include "win/browser/browser.h"
#include "win/tray/tray_icon.h"
#include "win/webview/co_string.h"

namespace tessivo::win {
namespace {

using Microsoft::WRL::ComPtr;

Result<void> checked(HRESULT result) {
  if (FAILED(result)) return std::unexpected(hresult_error(result));
  return {};
}

template <typename Interface, typename From>
Result<ComPtr<Interface>> query(From* from) {
  ComPtr<Interface> out;
  if (auto r = checked(
          from->QueryInterface(Interface::iid, reinterpret_cast<void**>(out.GetAddressOf())));
      !r) {
    return std::unexpected(r.error());
  }
  return out;
}

template <typename Handler, typename Target, typename Callback>
Result<void> add_handler(Target* target,
                         HRESULT (STDMETHODCALLTYPE Target::*add)(Handler*, wv2::EventToken*),
                         Callback&& callback) {
  auto handler = make_com_handler<Handler>(Handler::iid, std::forward<Callback>(callback));
  if (!handler) return std::unexpected(hresult_error(E_OUTOFMEMORY));
  wv2::EventToken token{};  // not kept: the handlers live as long as the view
  return checked((target->*add)(handler.Get(), &token));
}

wv2::COREWEBVIEW2_COLOR view_color(COLORREF color) {
  return {255, GetRValue(color), GetGValue(color), GetBValue(color)};
}

IntRect work_area_and_dpi(uint32_t& dpi) {
  POINT cursor{};
  GetCursorPos(&cursor);
  const HMONITOR monitor = MonitorFromPoint(cursor, MONITOR_DEFAULTTONEAREST);
  dpi = effective_monitor_dpi(monitor);
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (!GetMonitorInfoW(monitor, &info)) return {0, 0, 1024, 768};
  return {int32_t(info.rcWork.left), int32_t(info.rcWork.top), int32_t(info.rcWork.right),
          int32_t(info.rcWork.bottom)};
}

// What a document's navigation may do: the first one (NavigateToString's) goes through, every
// later top-level one is cancelled.
struct NavigationGate {
  bool started = false;
};

HRESULT on_navigation_starting(NavigationGate& gate,
                               wv2::ICoreWebView2NavigationStartingEventArgs* args) {
  if (!args) return S_OK;
  if (!gate.started) {
    gate.started = true;
    return S_OK;
  }
  return args->put_Cancel(TRUE);
}

// The message's text when it comes from the view's own document, else none.
std::optional<std::string> own_message_text(const NavigationGate& gate, wv2::ICoreWebView2* view,
                                            wv2::ICoreWebView2WebMessageReceivedEventArgs* args) {
  if (!gate.started || !view || !args) return std::nullopt;
  const auto source = read_co_string([&](LPWSTR* out) { return args->get_Source(out); });
  const auto own = read_co_string([&](LPWSTR* out) { return view->get_Source(out); });
  if (!source || !own || *source != *own) return std::nullopt;
  const auto text =
      read_co_string([&](LPWSTR* out) { return args->TryGetWebMessageAsString(out); });
  if (!text) return std::nullopt;
  return narrow(*text);
}

}  // namespace

PageWindow::PageWindow(PageWindowValues values, PageWindowHooks hooks)
    : values_(std::move(values)), hooks_(std::move(hooks)) {}

PageWindow::~PageWindow() {
  if (brush_) DeleteObject(brush_);
}

template <typename F>
auto PageWindow::with_record(F&& f) -> decltype(f(std::declval<std::optional<Record>&>())) {
  struct Borrow {
    bool& flag;
    explicit Borrow(bool& f) : flag(f) { flag = true; }
    ~Borrow() { flag = false; }
  } borrow(borrowed_);
  return f(record_);
}

bool PageWindow::is_open() const { return record_.has_value(); }
HWND PageWindow::window() const { return record_ ? record_->window : nullptr; }
bool PageWindow::has_controller() const { return record_ && record_->controller; }

std::optional<PageController> PageWindow::controller_of(HWND window) {
  return with_record([&](std::optional<Record>& r) -> std::optional<PageController> {
    if (!r || r->window != window || !r->controller) return std::nullopt;
    return r->controller;
  });
}

bool PageWindow::register_class() {
  if (class_registered_) return true;
  if (!brush_) brush_ = CreateSolidBrush(values_.background);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = values_.procedure;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = brush_;
  wc.lpszClassName = values_.class_name;
  class_registered_ = RegisterClassExW(&wc) != 0;
  return class_registered_;
}

IntRect PageWindow::placement(HWND) const {
  uint32_t dpi = 96;
  const IntRect work = work_area_and_dpi(dpi);
  if (hooks_.placement) return hooks_.placement(work, dpi);
  if (!values_.client_size) return page_window_placement(work, values_.size, dpi);
  RECT frame{0, 0, LONG(int64_t{values_.size.width} * dpi / 96),
             LONG(int64_t{values_.size.height} * dpi / 96)};
  AdjustWindowRectEx(&frame, values_.style, FALSE, values_.ex_style);
  const WindowSize outer{int32_t(frame.right - frame.left), int32_t(frame.bottom - frame.top)};
  return page_window_placement(work, outer, 96);
}

bool PageWindow::open() {
  if (const HWND open = window()) {
    if (hooks_.opened_again) {
      hooks_.opened_again(open);
    } else {
      ShowWindow(open, IsIconic(open) ? SW_RESTORE : SW_SHOW);
      SetForegroundWindow(open);
    }
    return true;
  }
  if (!register_class()) {
    hooks_.failed(last_os_error());
    return false;
  }
  const IntRect r = placement(nullptr);
  const std::wstring title = wide(hooks_.title ? hooks_.title() : std::string("Tessivo"));
  const HWND window = CreateWindowExW(values_.ex_style, values_.class_name, title.c_str(),
                                      values_.style, r.left, r.top, int(r.width()), int(r.height()),
                                      nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!window) {
    hooks_.failed(last_os_error());
    return false;
  }
  const BOOL dark = TRUE;
  DwmSetWindowAttribute(window, kDwmUseImmersiveDarkMode, &dark, sizeof dark);
  if (hooks_.window_attributes) hooks_.window_attributes(window);
  std::vector<UniqueIcon> icons;
  if (values_.icons) icons = set_window_icons(window);
  with_record([&](std::optional<Record>& record) {
    record.emplace();
    record->icons = std::move(icons);
    record->window = window;
  });
  if (values_.show) {
    ShowWindow(window, SW_SHOW);
    if (values_.foreground) SetForegroundWindow(window);
  }
  if (hooks_.opened) hooks_.opened(window);
  // May answer at once: the record is stored and nothing is held.
  with_webview_environment([this, window](wv2::ICoreWebView2Environment* environment) {
    environment_ready(window, environment);
  });
  return true;
}

void PageWindow::environment_ready(HWND window, wv2::ICoreWebView2Environment* environment) {
  // A late answer for a window already gone must not end the one open now.
  const bool ours = with_record(
      [&](std::optional<Record>& r) { return r && r->window == window && !r->controller; });
  if (!ours) return;
  if (!environment) {
    hooks_.no_environment();
    return;
  }
  auto handler = make_com_handler<wv2::ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>(
      wv2::ICoreWebView2CreateCoreWebView2ControllerCompletedHandler::iid,
      [this, window](HRESULT result, wv2::ICoreWebView2Controller* controller) {
        controller_created(window, result, controller);
        return S_OK;
      });
  if (!handler) {
    hooks_.failed(hresult_error(E_OUTOFMEMORY));
    return;
  }
  if (const HRESULT r = environment->CreateCoreWebView2Controller(window, handler.Get());
      FAILED(r)) {
    hooks_.failed(hresult_error(r));
  }
}

void PageWindow::controller_created(HWND window, HRESULT result,
                                    wv2::ICoreWebView2Controller* controller) {
  const bool ours = with_record(
      [&](std::optional<Record>& r) { return r && r->window == window && !r->controller; });
  if (FAILED(result) || !controller) {
    if (ours) hooks_.failed(hresult_error(FAILED(result) ? result : E_POINTER));
    return;
  }
  const PageController keep(controller);
  if (!ours) {
    (void)keep->Close();
    return;
  }
  if (auto set = set_up(window, keep.Get()); !set) {
    (void)keep->Close();  // a controller left open would keep its browser process
    hooks_.failed(set.error());
    return;
  }
  with_record([&](std::optional<Record>& r) {
    if (r && r->window == window) r->controller = keep;
  });
}

Result<void> PageWindow::set_up(HWND window, wv2::ICoreWebView2Controller* controller) {
  RECT client{};
  GetClientRect(window, &client);
  if (auto r = checked(controller->put_Bounds(client)); !r) return r;
  auto controller2 = query<wv2::ICoreWebView2Controller2>(controller);
  if (!controller2) return std::unexpected(controller2.error());
  if (auto r = checked((*controller2)->put_DefaultBackgroundColor(view_color(values_.background)));
      !r) {
    return r;
  }
  // Without ICoreWebView2Controller4 a drop still only starts a navigation, which is cancelled.
  if (auto controller4 = query<wv2::ICoreWebView2Controller4>(controller)) {
    if (auto r = checked((*controller4)->put_AllowExternalDrop(FALSE)); !r) return r;
  }
  ComPtr<wv2::ICoreWebView2> view;
  if (auto r = checked(controller->get_CoreWebView2(view.GetAddressOf())); !r) return r;
  ComPtr<wv2::ICoreWebView2Settings> settings;
  if (auto r = checked(view->get_Settings(settings.GetAddressOf())); !r) return r;
  if (auto r = checked(settings->put_IsStatusBarEnabled(FALSE)); !r) return r;
  if (auto r = checked(settings->put_IsZoomControlEnabled(FALSE)); !r) return r;
  if (auto r = checked(settings->put_AreDevToolsEnabled(FALSE)); !r) return r;
  if (!values_.default_context_menus) {
    if (auto r = checked(settings->put_AreDefaultContextMenusEnabled(FALSE)); !r) return r;
  }
  auto settings3 = query<wv2::ICoreWebView2Settings3>(settings.Get());
  if (!settings3) return std::unexpected(settings3.error());
  if (auto r = checked((*settings3)->put_AreBrowserAcceleratorKeysEnabled(FALSE)); !r) return r;
  if (hooks_.before_handler) {
    if (auto r = hooks_.before_handler(view.Get()); !r) return r;
  }
  auto gate = std::make_shared<NavigationGate>();
  if (auto r = add_handler<wv2::ICoreWebView2NavigationStartingEventHandler>(
          view.Get(), &wv2::ICoreWebView2::add_NavigationStarting,
          [gate](wv2::ICoreWebView2*, wv2::ICoreWebView2NavigationStartingEventArgs* args) {
            return on_navigation_starting(*gate, args);
          });
      !r) {
    return r;
  }
  if (auto r = add_handler<wv2::ICoreWebView2NewWindowRequestedEventHandler>(
          view.Get(), &wv2::ICoreWebView2::add_NewWindowRequested,
          [](wv2::ICoreWebView2*, wv2::ICoreWebView2NewWindowRequestedEventArgs* args) {
            return args ? args->put_Handled(TRUE) : S_OK;  // pages open addresses by messages
          });
      !r) {
    return r;
  }
  if (auto r = add_handler<wv2::ICoreWebView2WebMessageReceivedEventHandler>(
          view.Get(), &wv2::ICoreWebView2::add_WebMessageReceived,
          [this, gate](wv2::ICoreWebView2* sender,
                       wv2::ICoreWebView2WebMessageReceivedEventArgs* args) {
            if (auto text = own_message_text(*gate, sender, args)) hooks_.on_message(*text);
            return S_OK;
          });
      !r) {
    return r;
  }
  if (values_.visible_before_navigation) {
    if (auto r = checked(controller->put_IsVisible(*values_.visible_before_navigation)); !r)
      return r;
  }
  const std::wstring document = wide(hooks_.document());
  if (auto r = checked(view->NavigateToString(document.c_str())); !r) return r;
  if (values_.move_focus) {
    if (auto r = checked(controller->MoveFocus(wv2::COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC));
        !r) {
      return r;
    }
  }
  return {};
}

void PageWindow::post(const nlohmann::json& message) {
  if (borrowed_) return;  // a re-entrant call: dropped
  const std::optional<PageController> controller =
      with_record([](std::optional<Record>& r) -> std::optional<PageController> {
        if (!r || !r->controller) return std::nullopt;
        return r->controller;
      });
  if (!controller) return;
  const std::wstring text =
      wide(message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  ComPtr<wv2::ICoreWebView2> view;
  if (FAILED((*controller)->get_CoreWebView2(view.GetAddressOf())) || !view) return;
  (void)view->PostWebMessageAsJson(text.c_str());
}

void PageWindow::set_view_visible(bool visible) {
  if (borrowed_) return;
  const std::optional<PageController> controller =
      with_record([](std::optional<Record>& r) -> std::optional<PageController> {
        if (!r || !r->controller) return std::nullopt;
        return r->controller;
      });
  if (controller) (void)(*controller)->put_IsVisible(visible ? TRUE : FALSE);
}

void PageWindow::close() {
  std::optional<Record> record =
      with_record([](std::optional<Record>& r) { return std::exchange(r, std::nullopt); });
  if (!record) return;
  if (hooks_.closing) hooks_.closing();
  if (record->controller) (void)record->controller->Close();
  DestroyWindow(record->window);
  record->icons.clear();
  record->controller.Reset();
}

LRESULT PageWindow::window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (hooks_.message) {
    if (auto handled = hooks_.message(window, message, wparam, lparam)) return *handled;
  }
  switch (message) {
    case WM_SIZE:
      if (auto controller = controller_of(window)) {
        RECT client{};
        GetClientRect(window, &client);
        (void)(*controller)->put_Bounds(client);
      }
      return 0;
    case WM_MOVE:
      if (!values_.notify_on_move) break;
      if (auto controller = controller_of(window))
        (void)(*controller)->NotifyParentWindowPositionChanged();
      return 0;
    case WM_ACTIVATE: {
      const LRESULT result = DefWindowProcW(window, message, wparam, lparam);
      if (LOWORD(wparam) != WA_INACTIVE && values_.move_focus) {
        if (auto controller = controller_of(window))
          (void)(*controller)->MoveFocus(wv2::COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
      }
      return result;
    }
    case WM_DPICHANGED: {
      const auto* r = reinterpret_cast<const RECT*>(lparam);
      SetWindowPos(window, nullptr, r->left, r->top, r->right - r->left, r->bottom - r->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_CLOSE:
      if (hooks_.close_requested) {
        hooks_.close_requested(window);
      } else {
        close();
      }
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace tessivo::win
