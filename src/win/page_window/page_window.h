#pragma once
// The frame every page window shares: a top-level window holding one WebView2 controller made
// on the shared environment, the embedded page navigated as a string, JSON messages both ways
// and the order of closing. Each kind gives its values and the hooks where it differs; one
// PageWindow per kind lives in a thread-local of that kind's module. UI thread only.
//
// Only the page's own document may talk to the program: the navigation NavigateToString starts
// is the one let through, every later top-level navigation is cancelled, new windows are
// refused, a message counts only from the view's own document, and files dropped on the view
// are turned away where the runtime allows it.

#include <windows.h>
#include <wrl/client.h>

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/rect.h"
#include "page_window/placement.h"
#include "win/base/handles.h"
#include "win/webview/webview2.h"

namespace tessivo::win {

using PageController = Microsoft::WRL::ComPtr<wv2::ICoreWebView2Controller>;

struct PageWindowValues {
  const wchar_t* class_name = L"";
  WNDPROC procedure = nullptr;  // the kind's own, which hands its messages to window_proc
  COLORREF background = RGB(0x20, 0x20, 0x20);  // class brush and the view's default background
  DWORD style = WS_OVERLAPPEDWINDOW;
  DWORD ex_style = 0;
  WindowSize size;           // at 96 dpi
  bool client_size = false;  // `size` is the client area's (AdjustWindowRectEx)
  bool default_context_menus = false;
  bool notify_on_move = false;  // WM_MOVE: NotifyParentWindowPositionChanged
  bool show = true;             // else created hidden
  bool foreground = true;       // SetForegroundWindow once shown
  bool icons = true;
  bool move_focus = true;  // MoveFocus after the navigation and on activation
  // put_IsVisible before the navigation; none leaves the view as the runtime made it.
  std::optional<bool> visible_before_navigation;
};

struct PageWindowHooks {
  std::function<std::string()> title;     // UTF-8
  std::function<std::string()> document;  // the page's HTML, UTF-8
  std::function<void(std::string_view text)> on_message;
  // Class, window or page could not be made (the window, if any, stays).
  std::function<void(const Error& error)> failed;
  // WebView2 did not start.
  std::function<void()> no_environment;
  // Optional hooks; each has the frame's own behaviour when empty.
  std::function<void(HWND)> opened_again;     // default: restored or shown, brought forward
  std::function<void(HWND)> opened;           // after showing, before asking for WebView2
  std::function<void(HWND)> close_requested;  // WM_CLOSE; default: close at once
  std::function<void()> closing;              // the kind's first steps of closing
  std::function<IntRect(const IntRect& work_area, uint32_t dpi)> placement;
  std::function<void(HWND)> window_attributes;  // DWM attributes besides the dark title bar
  std::function<Result<void>(wv2::ICoreWebView2*)> before_handler;  // set-up steps
  // A message the kind handles itself (before the common ones): its result, or none.
  std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)> message;
};

class PageWindow {
 public:
  PageWindow(PageWindowValues values, PageWindowHooks hooks);
  PageWindow(const PageWindow&) = delete;
  PageWindow& operator=(const PageWindow&) = delete;
  ~PageWindow();

  // Opens the window, or deals with the open one; false when it could not be made.
  bool open();
  // Destroys the window when it is open.
  void close();
  // Posts one object to the page; dropped while no page is set up.
  void post(const nlohmann::json& message);
  // The view's put_IsVisible; nothing while no page is set up.
  void set_view_visible(bool visible);

  bool is_open() const;
  HWND window() const;  // null when closed
  bool has_controller() const;
  // The record is held further up the stack (tests ask it at every WebView2 call).
  bool borrowed() const { return borrowed_; }

  LRESULT window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  void environment_ready(HWND window, wv2::ICoreWebView2Environment* environment);
  void controller_created(HWND window, HRESULT result, wv2::ICoreWebView2Controller* controller);

 private:
  struct Record {
    std::vector<UniqueIcon> icons;
    HWND window = nullptr;
    PageController controller;
  };

  template <typename F>
  auto with_record(F&& f) -> decltype(f(std::declval<std::optional<Record>&>()));
  std::optional<PageController> controller_of(HWND window);
  bool register_class();
  IntRect placement(HWND for_window) const;
  Result<void> set_up(HWND window, wv2::ICoreWebView2Controller* controller);

  PageWindowValues values_;
  PageWindowHooks hooks_;
  std::optional<Record> record_;
  bool borrowed_ = false;
  bool class_registered_ = false;
  HBRUSH brush_ = nullptr;
};

}  // namespace tessivo::win
