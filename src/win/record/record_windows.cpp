// The frame, the control panel and the hint: their classes, procedures and painting.
#include <windowsx.h>

#include <chrono>

#include "draw/panel_paint.h"
#include "editor/panels.h"
#include "geometry/scale.h"
#include "win/app/app_state.h"
#include "win/app/notices.h"
#include "win/base/error.h"
#include "win/base/text.h"
#include "win/record/record.h"
#include "win/record/record_state.h"

namespace tessivo::win {
namespace {

constexpr COLORREF kPanelBackground = RGB(0x20, 0x20, 0x20);
constexpr COLORREF kPanelText = RGB(0xF2, 0xF2, 0xF2);

// Runs `f` on the borrowed session with a host for it, then shows the notices it left; false
// while there is no session or it is in use.
template <typename F>
bool with_session(F&& f) {
  std::vector<std::pair<std::string, std::string>> notices;
  {
    auto open = recording_slot().borrow();
    if (!open) return false;
    WindowsHost host(**open);
    f(**open, host);
    notices = std::move(host.notices);
  }
  for (const auto& [title, text] : notices) notify_error(title, text);
  return true;
}

void fill_client(HWND window, HDC dc, COLORREF colour) {
  RECT client{};
  GetClientRect(window, &client);
  const HBRUSH brush = CreateSolidBrush(colour);
  if (!brush) return;
  FillRect(dc, &client, brush);
  DeleteObject(brush);
}

void draw_label(HDC dc, HFONT font, int32_t x, int32_t y, std::wstring_view text) {
  const HGDIOBJ previous = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, kPanelText);
  TextOutW(dc, x, y, text.data(), int(text.size()));
  SelectObject(dc, previous);
}

void paint_panel(HWND window, OpenRecording& open) {
  RecordingSession& core = open.core;
  const PanelView view = core.view(std::chrono::steady_clock::now());
  const PanelLayout layout = core.layout();
  const uint32_t colour = recording_frame_color(*core.shared());
  const GdiCanvas& canvas = open.canvas;
  const float scale = core.scale();
  GdiFlush();
  uint8_t* p = canvas.pixels();
  for (std::size_t i = 0; i < canvas.byte_size(); i += 4) {
    p[i] = p[i + 1] = p[i + 2] = 0x20;
    p[i + 3] = 0xFF;
  }
  if (auto pixels = PixmapView::borrow(p, canvas.width(), canvas.height(), canvas.width() * 4)) {
    (void)draw_panel(*pixels, layout, core.panel_state(view));
    fill_circle(*pixels, 16 * scale, float(canvas.height()) * 0.5f, 5 * scale, colour);
  }
  const std::wstring text = wide(view.time_text);
  const TextSize size = text_size(canvas.dc(), open.panel_font.get(), text);
  draw_label(canvas.dc(), open.panel_font.get(), scaled(29, scale),
             (canvas.height() - size.height) / 2, text);
  core.painted(view);
  PAINTSTRUCT paint;
  const HDC dc = BeginPaint(window, &paint);
  BitBlt(dc, 0, 0, int(layout.panel.width()), int(layout.panel.height()), canvas.dc(), 0, 0,
         SRCCOPY);
  EndPaint(window, &paint);
}

LRESULT panel_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_PAINT:
      if (with_session([&](OpenRecording& open, WindowsHost&) { paint_panel(window, open); })) {
        return 0;
      }
      break;
    case WM_ERASEBKGND:
      return 1;
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;
    case WM_TIMER:
      with_session([](OpenRecording& open, WindowsHost& host) { open.core.tick(host); });
      return 0;
    case WM_MOUSEMOVE: {
      TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, window, 0};
      TrackMouseEvent(&track);
      const int32_t x = GET_X_LPARAM(lparam), y = GET_Y_LPARAM(lparam);
      with_session([&](OpenRecording& open, WindowsHost& host) {
        open.core.set_hover(host, open.core.hit_test(x, y));
      });
      return 0;
    }
    case WM_LBUTTONUP: {
      const int32_t x = GET_X_LPARAM(lparam), y = GET_Y_LPARAM(lparam);
      bool stop = false;
      with_session([&](OpenRecording& open, WindowsHost& host) {
        stop = open.core.press(host, open.core.hit_test(x, y));
      });
      // This window is destroyed here: nothing of it is touched after.
      if (stop) stop_recording();
      return 0;
    }
    case WM_MOUSELEAVE:
      with_session([](OpenRecording& open, WindowsHost& host) {
        open.core.set_hover(host, PanelItem::none());
      });
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

// WM_PAINT through `paint` (which gets the device context of BeginPaint) while a session is
// open; WM_ERASEBKGND does nothing; everything else is left to the default procedure.
template <typename F>
LRESULT painted_window_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam, F paint) {
  if (message == WM_ERASEBKGND) return 1;
  if (message == WM_PAINT) {
    const bool painted = with_session([&](OpenRecording& open, WindowsHost&) {
      PAINTSTRUCT ps;
      const HDC dc = BeginPaint(window, &ps);
      paint(open, dc);
      EndPaint(window, &ps);
    });
    if (painted) return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

LRESULT frame_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  return painted_window_message(window, message, wparam, lparam, [&](OpenRecording& open, HDC dc) {
    fill_client(window, dc, recording_frame_color(*open.core.shared()) & 0xFFFFFF);
  });
}

LRESULT hint_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  return painted_window_message(window, message, wparam, lparam, [&](OpenRecording& open, HDC dc) {
    fill_client(window, dc, kPanelBackground);
    const float scale = open.core.scale();
    draw_label(dc, open.hint_font.get(), scaled(9, scale), scaled(5, scale),
               wide(open.core.hint_text()));
  });
}

// Exceptions (out of memory) never leave a window procedure: the message is dropped.
template <LRESULT (*Handler)(HWND, UINT, WPARAM, LPARAM)>
LRESULT guarded(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  try {
    return Handler(window, message, wparam, lparam);
  } catch (...) {
    return 0;
  }
}

}  // namespace

Instant WindowsHost::now() { return std::chrono::steady_clock::now(); }

void WindowsHost::invalidate(RecordingWindow window) {
  const HWND target = window == RecordingWindow::Frame   ? open_.frame
                      : window == RecordingWindow::Panel ? open_.panel
                                                         : open_.hint;
  InvalidateRect(target, nullptr, FALSE);
}

void WindowsHost::hide_hint() { ShowWindow(open_.hint, SW_HIDE); }

void WindowsHost::show_hint(const IntRect& where) {
  SetWindowPos(open_.hint, nullptr, where.left, where.top, int(where.width()), int(where.height()),
               SWP_NOACTIVATE | SWP_NOZORDER);
  InvalidateRect(open_.hint, nullptr, FALSE);
  ShowWindow(open_.hint, SW_SHOWNOACTIVATE);
}

TextSize WindowsHost::measure_hint(std::string_view text) {
  return text_size(open_.canvas.dc(), open_.hint_font.get(), wide(text));
}

void WindowsHost::notify_error(std::string_view title, std::string_view text) {
  notices.emplace_back(title, text);
}

std::string WindowsHost::hotkey_text() { return current_settings()->hotkey; }

void WindowsHost::remember_microphone(bool on) { remembered_microphone() = on; }

Result<void> register_recording_classes() {
  thread_local bool registered = false;
  if (registered) return {};
  registered = true;  // a failed registration is not tried again
  const struct {
    const wchar_t* name;
    WNDPROC proc;
  } classes[] = {{kFrameClass, frame_proc}, {kPanelClass, panel_proc}, {kHintClass, hint_proc}};
  for (const auto& c : classes) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = c.proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = c.name;
    if (!RegisterClassExW(&wc)) return std::unexpected(last_os_error());
  }
  return {};
}

LRESULT CALLBACK frame_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  return guarded<frame_message>(window, message, wparam, lparam);
}
LRESULT CALLBACK panel_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  return guarded<panel_message>(window, message, wparam, lparam);
}
LRESULT CALLBACK hint_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  return guarded<hint_message>(window, message, wparam, lparam);
}

}  // namespace tessivo::win
