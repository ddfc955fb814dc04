#include "win/overlay/overlay.h"

#include <dwmapi.h>
#include <imm.h>
#include <windowsx.h>

#include <memory>
#include <optional>

#include "base/ui_cell.h"
#include "editor/editor.h"
#include "editor/result_queue.h"
#include "win/app/app_state.h"
#include "win/base/error.h"
#include "win/browser/browser.h"
#include "win/overlay/overlay_host.h"
#include "win/overlay/overlay_results.h"

namespace tessivo::win {
namespace {

constexpr wchar_t kOverlayClass[] = L"Tessivo.overlay";

// The overlay's UI-thread state. The editor reaches the window only through its host.
struct OverlayState {
  std::unique_ptr<OverlayHost> host;
  Editor editor;
  HWND hwnd = nullptr;
};

// Borrowed for the whole of each message the editor handles; a message arriving meanwhile
// (sent by a call the handler makes, or dispatched by a modal loop inside it) finds it in use.
UiCell<OverlayState>& cell() {
  thread_local UiCell<OverlayState> state;
  return state;
}

// Results that arrived while the state was in use, handled as soon as it is free.
ResultQueue& waiting_results() {
  thread_local ResultQueue queue;
  return queue;
}

void deliver(OverlayState& state, OverlayResult result) {
  state.editor.on_result(std::move(result));
}

void deliver_waiting_results() { deliver_waiting(cell(), waiting_results(), deliver); }

// Runs `f` with the borrowed state, then hands over the results that waited meanwhile.
// Nothing, and no call, while the state is absent or in use.
template <typename F>
auto with_state(F&& f) -> std::optional<decltype(f(std::declval<OverlayState&>()))> {
  std::optional<decltype(f(std::declval<OverlayState&>()))> result;
  {
    auto state = cell().borrow();
    if (!state) return std::nullopt;
    result = f(**state);
  }
  deliver_waiting_results();
  return result;
}

void set_cloaked(HWND hwnd, BOOL cloaked) {
  DwmSetWindowAttribute(hwnd, DWMWA_CLOAK, &cloaked, sizeof cloaked);
}

void paint(OverlayState& state) {
  PAINTSTRUCT ps{};
  const HDC dc = BeginPaint(state.hwnd, &ps);
  if (dc) {
    const IntRect area{ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right, ps.rcPaint.bottom};
    if (const auto painted = state.editor.paint(area)) {
      // Only the overlay's own hosts make the session's canvas, always as a GdiSurface.
      if (auto* surface = dynamic_cast<GdiSurface*>(state.editor.session->canvas.get())) {
        BitBlt(dc, painted->left, painted->top, int(painted->width()), int(painted->height()),
               surface->dc(), painted->left, painted->top, SRCCOPY);
      }
    }
  }
  EndPaint(state.hwnd, &ps);
}

// The editor's handling of one message; nothing for a message left to DefWindowProcW.
std::optional<LRESULT> handle_message(OverlayState& state, UINT message, WPARAM wparam,
                                      LPARAM lparam) {
  Editor& e = state.editor;
  const int32_t x = GET_X_LPARAM(lparam);
  const int32_t y = GET_Y_LPARAM(lparam);
  switch (message) {
    case WM_ACTIVATE:
      if (LOWORD(wparam) != WA_INACTIVE) return std::nullopt;
      e.deactivated();
      return 0;
    case WM_CLOSE:  // Alt+F4 and the like: the overlay is reused, never destroyed
      e.close();
      return 0;
    case WM_PAINT:
      paint(state);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_SETCURSOR:
      if (LOWORD(lparam) != HTCLIENT) return std::nullopt;
      e.update_cursor();
      return TRUE;
    case WM_KEYDOWN:
      e.key_down(uint32_t(wparam), (lparam & (LPARAM{1} << 30)) != 0);
      return 0;
    case WM_KEYUP:
      e.key_up(uint32_t(wparam));
      return 0;
    case WM_CHAR:  // the input method's results arrive here too
      e.character(uint32_t(wparam));
      return 0;
    case WM_TIMER:
      e.timer(uint32_t(wparam));
      return 0;
    case WM_MOUSEMOVE:
      e.mouse_move(x, y);
      return 0;
    case WM_LBUTTONDOWN:
      e.mouse_down(x, y);
      return 0;
    case WM_LBUTTONUP:
      e.left_up();
      return 0;
    case WM_LBUTTONDBLCLK:
      e.double_click(x, y);
      return 0;
    case WM_RBUTTONUP:
      e.right_up();
      return 0;
    case WM_MOUSEWHEEL:
      e.wheel(GET_WHEEL_DELTA_WPARAM(wparam));
      return 0;
    case WM_CAPTURECHANGED:
      e.capture_changed();
      return 0;
    default:
      return std::nullopt;
  }
}

bool is_result_message(UINT message) {
  return message == kQueryReady || message == kVoiceUpdate || message == kTextRead ||
         message == kMasksFound;
}

LRESULT CALLBACK overlay_window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  try {
    if (is_result_message(message)) {
      if (auto result = take_posted_result(message, wparam, lparam)) {
        deliver_result(cell(), waiting_results(), std::move(*result), deliver);
      }
      return 0;
    }
    const auto handled = with_state(
        [&](OverlayState& state) { return handle_message(state, message, wparam, lparam); });
    if (handled && *handled) return **handled;
  } catch (...) {
    // Nothing escapes a window procedure; the message goes on to the default handling.
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

struct Shown {
  HWND hwnd = nullptr;
  IntRect rect;  // the virtual screen in screen coordinates
};

// A new session to show, or nothing (no overlay yet, an open session started over or busy, a
// failed grab).
std::optional<Shown> freeze_screen() {
  const auto shown = with_state([](OverlayState& state) -> std::optional<Shown> {
    const auto rect = state.editor.freeze_screen(current_settings());
    state.host->drop_unused_surface();
    if (!rect) return std::nullopt;
    return Shown{state.hwnd, *rect};
  });
  return shown ? *shown : std::nullopt;
}

}  // namespace

Result<void> create_overlay_window(HINSTANCE instance) {
  WNDCLASSEXW c{};
  c.cbSize = sizeof c;
  c.style = CS_DBLCLKS;
  c.lpfnWndProc = overlay_window_proc;
  c.hInstance = instance;
  c.lpszClassName = kOverlayClass;
  if (!RegisterClassExW(&c)) return std::unexpected(last_os_error());
  const HWND hwnd = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kOverlayClass, L"Tessivo",
                                    WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, instance, nullptr);
  if (!hwnd) return std::unexpected(last_os_error());
  const BOOL disabled = TRUE;
  DwmSetWindowAttribute(hwnd, DWMWA_TRANSITIONS_FORCEDISABLED, &disabled, sizeof disabled);
  auto host = std::make_unique<OverlayHost>(hwnd);
  Editor editor(*host);
  (void)cell().replace(OverlayState{std::move(host), std::move(editor), hwnd});
  return {};
}

void start_capture() {
  const auto shown = freeze_screen();
  if (!shown) return;
  const HWND hwnd = shown->hwnd;
  const IntRect& r = shown->rect;
  ImmAssociateContextEx(hwnd, nullptr, 0);  // no input method until a text box opens
  set_cloaked(hwnd, TRUE);
  SetWindowPos(hwnd, HWND_TOPMOST, r.left, r.top, int(r.width()), int(r.height()), SWP_SHOWWINDOW);
  UpdateWindow(hwnd);  // the first whole paint happens while the window is still cloaked
  set_cloaked(hwnd, FALSE);
  SetForegroundWindow(hwnd);
  SetCursor(LoadCursorW(nullptr, IDC_CROSS));
  ensure_spare_browser_window();
}

void invalidate_overlay_chrome() {
  with_state([](OverlayState& state) {
    state.editor.invalidate_chrome();
    return true;
  });
}

}  // namespace tessivo::win
