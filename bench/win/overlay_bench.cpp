// From the capture command to the frozen screen on display: start_capture (grab, session,
// show, first paint, activation) against a bare program that does one BitBlt of the virtual
// screen and one blit of it to a topmost window, in the same run. Both are timed from outside:
// a second thread polls a screen pixel over a helper window of one colour until it shows what
// each path puts there (the overlay dims it; the bare blit copies it inverted, so that the
// reader can tell the copy from the screen it was made of).
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

#include "win/gdi/gdi.h"
#include "win/overlay/overlay.h"

namespace {

constexpr int kRuns = 21;
constexpr COLORREF kColour = RGB(200, 100, 50);
constexpr RECT kPatch{200, 200, 600, 500};
constexpr POINT kProbe{400, 350};

double now_ms() {
  static const double per_ms = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return double(f.QuadPart) / 1000.0;
  }();
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return double(t.QuadPart) / per_ms;
}

COLORREF dimmed(COLORREF c) {
  return RGB(GetRValue(c) * 120 >> 8, GetGValue(c) * 120 >> 8, GetBValue(c) * 120 >> 8);
}

COLORREF inverted(COLORREF c) {
  return RGB(255 - GetRValue(c), 255 - GetGValue(c), 255 - GetBValue(c));
}

void pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// Polls the probe pixel on its own thread; `wait_for` returns when the screen shows `colour`,
// with the time it was first seen (or a negative number after five seconds).
class ScreenReader {
 public:
  ScreenReader() : thread_([this] { run(); }) {}
  ~ScreenReader() {
    quit_ = true;
    thread_.join();
  }

  double wait_for(COLORREF colour) {
    seen_at_ = 0;
    expected_ = colour;
    armed_ = true;
    const double give_up = now_ms() + 5000;
    while (armed_) {
      pump();  // the program goes back to its message loop meanwhile
      if (now_ms() > give_up) {
        armed_ = false;
        return -1;
      }
    }
    return seen_at_;
  }

 private:
  void run() {
    const HDC screen = GetDC(nullptr);
    while (!quit_) {
      if (!armed_) {
        Sleep(1);
        continue;
      }
      if (GetPixel(screen, kProbe.x, kProbe.y) == expected_) {
        seen_at_ = now_ms();
        armed_ = false;
      }
    }
    ReleaseDC(nullptr, screen);
  }

  std::atomic<bool> quit_{false};
  std::atomic<bool> armed_{false};
  std::atomic<COLORREF> expected_{0};
  std::atomic<double> seen_at_{0};
  std::thread thread_;
};

LRESULT CALLBACK patch_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_PAINT) {
    PAINTSTRUCT paint;
    const HDC dc = BeginPaint(window, &paint);
    const HBRUSH brush = CreateSolidBrush(kColour);
    FillRect(dc, &paint.rcPaint, brush);
    DeleteObject(brush);
    EndPaint(window, &paint);
    return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

HWND make_window(const wchar_t* name, WNDPROC proc, DWORD ex_style, const RECT& r, bool show) {
  WNDCLASSEXW c{};
  c.cbSize = sizeof c;
  c.lpfnWndProc = proc;
  c.hInstance = GetModuleHandleW(nullptr);
  c.lpszClassName = name;
  RegisterClassExW(&c);
  const HWND window =
      CreateWindowExW(ex_style, name, name, WS_POPUP, r.left, r.top, r.right - r.left,
                      r.bottom - r.top, nullptr, nullptr, c.hInstance, nullptr);
  if (window && show) {
    ShowWindow(window, SW_SHOWNOACTIVATE);
    UpdateWindow(window);
  }
  return window;
}

// The bare program: a hidden topmost window made beforehand (which never paints by itself) and a
// memory DC with a DIB of the virtual screen's size; the command is one blit in and one blit out.
struct Bare {
  HWND window;
  tessivo::win::GdiCanvas canvas;
  int x, y, w, h;

  void capture() {
    const HDC screen = GetDC(nullptr);
    BitBlt(canvas.dc(), 0, 0, w, h, screen, x, y, SRCCOPY | CAPTUREBLT);
    ReleaseDC(nullptr, screen);
    SetWindowPos(window, HWND_TOPMOST, x, y, w, h, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    const HDC dc = GetDC(window);
    BitBlt(dc, 0, 0, w, h, canvas.dc(), 0, 0, NOTSRCCOPY);
    ReleaseDC(window, dc);
  }
  void hide() { ShowWindow(window, SW_HIDE); }
};

double median(std::vector<double> v) {
  std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
  return v[v.size() / 2];
}

}  // namespace

int wmain() {
  using namespace tessivo;
  if (auto created = win::create_overlay_window(GetModuleHandleW(nullptr)); !created) {
    std::fprintf(stderr, "overlay: %s\n", created.error().text().c_str());
    return 1;
  }
  make_window(L"bench.patch", patch_proc, WS_EX_TOPMOST | WS_EX_NOACTIVATE, kPatch, true);
  // Taking the activation from the overlay closes it without the wait that hiding an active
  // window costs under Wine.
  const HWND away = make_window(L"bench.away", patch_proc, 0, {1700, 900, 1800, 1000}, true);
  const int x = GetSystemMetrics(SM_XVIRTUALSCREEN), y = GetSystemMetrics(SM_YVIRTUALSCREEN);
  const int w = GetSystemMetrics(SM_CXVIRTUALSCREEN), h = GetSystemMetrics(SM_CYVIRTUALSCREEN);
  auto canvas = win::GdiCanvas::create(w, h);
  if (!canvas) return 1;
  Bare bare{make_window(L"bench.bare", DefWindowProcW, WS_EX_TOPMOST | WS_EX_TOOLWINDOW,
                        {0, 0, 1, 1}, false),
            std::move(*canvas),
            x,
            y,
            w,
            h};
  SetCursorPos(x + 5, y + 5);  // over no window, so the patch is dimmed

  ScreenReader reader;
  if (reader.wait_for(kColour) < 0) {
    std::fprintf(stderr, "the patch never showed\n");
    return 1;
  }
  std::vector<double> overlay_times, bare_times;
  for (int run = 0; run <= kRuns; ++run) {
    double start = now_ms();
    win::start_capture();
    const double overlay_seen = reader.wait_for(dimmed(kColour));
    SetForegroundWindow(away);
    const bool overlay_gone = reader.wait_for(kColour) >= 0;

    const double bare_start = now_ms();
    bare.capture();
    const double bare_seen = reader.wait_for(inverted(kColour));
    bare.hide();
    const bool bare_gone = reader.wait_for(kColour) >= 0;
    if (overlay_seen < 0 || bare_seen < 0 || !overlay_gone || !bare_gone) {
      std::fprintf(stderr, "run %d: the screen never showed the expected colour\n", run);
      return 1;
    }
    if (run == 0) continue;  // warm-up
    overlay_times.push_back(overlay_seen - start);
    bare_times.push_back(bare_seen - bare_start);
  }
  const double overlay_ms = median(overlay_times), bare_ms = median(bare_times);
  std::printf("virtual screen %dx%d, median of %d runs, seen by a pixel reader\n", w, h, kRuns);
  std::printf("start_capture until painted    %8.2f ms\n", overlay_ms);
  std::printf("bare BitBlt + blit to a window %8.2f ms\n", bare_ms);
  std::printf("ratio                          %8.2f (goal at most 1.5)\n", overlay_ms / bare_ms);
  return 0;
}
