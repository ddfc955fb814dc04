// The editor's repaint as the pointer crosses from one tool button to the next, on the real
// overlay in this process: each crossing is one SendMessageW(WM_MOUSEMOVE), UpdateWindow and
// GdiFlush. The reference, in the same run, is a bare window that repaints the same rectangles
// (read with GetUpdateRect before each of the overlay's paints) by one blit from a memory DC
// holding the frozen screen.
#include <windows.h>

#include <cstdio>
#include <vector>

#include "bench_support.h"
#include "win/gdi/gdi.h"
#include "win/overlay/overlay.h"

namespace {

using namespace tessivo::bench;

constexpr int kRounds = 5;
constexpr int kRoundCrossings = 40;
constexpr int kWarmUp = 4;
// With the selection (600, 300)-(1000, 600) the tools panel's first two buttons are the Pencil
// and the Brush.
constexpr POINT kPencil{642, 628};
constexpr POINT kBrush{674, 628};

// The bare window's picture of the screen, blitted where it is asked to paint.
HDC bare_picture = nullptr;

LRESULT CALLBACK bare_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_PAINT) {
    PAINTSTRUCT ps;
    const HDC dc = BeginPaint(window, &ps);
    const RECT& r = ps.rcPaint;
    BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, bare_picture, r.left, r.top,
           SRCCOPY);
    EndPaint(window, &ps);
    return 0;
  }
  if (message == WM_ERASEBKGND) return 1;
  return DefWindowProcW(window, message, wparam, lparam);
}

LPARAM at(POINT p) { return MAKELPARAM(p.x, p.y); }

void settle(int milliseconds) {
  const double end = now_ms() + milliseconds;
  while (now_ms() < end) {
    pump();
    Sleep(5);
  }
}

}  // namespace

int wmain() {
  using namespace tessivo;
  const int x = GetSystemMetrics(SM_XVIRTUALSCREEN), y = GetSystemMetrics(SM_YVIRTUALSCREEN);
  const int w = GetSystemMetrics(SM_CXVIRTUALSCREEN), h = GetSystemMetrics(SM_CYVIRTUALSCREEN);
  auto picture = win::GdiCanvas::create(w, h);
  if (!picture) return 1;
  {
    const HDC screen = GetDC(nullptr);
    BitBlt(picture->dc(), 0, 0, w, h, screen, x, y, SRCCOPY | CAPTUREBLT);
    ReleaseDC(nullptr, screen);
  }
  bare_picture = picture->dc();

  if (auto created = win::create_overlay_window(GetModuleHandleW(nullptr)); !created) {
    std::fprintf(stderr, "overlay: %s\n", created.error().text().c_str());
    return 1;
  }
  SetCursorPos(x + 5, y + 5);
  // Taking the activation from the overlay closes the editor without the wait that hiding an
  // active window costs under Wine.
  const HWND away = make_window(L"bench.away", DefWindowProcW, 0,
                                {x + w - 60, y + h - 60, x + w - 10, y + h - 10});
  const HWND bare = make_window(L"bench.bare", bare_proc, WS_EX_TOPMOST | WS_EX_NOACTIVATE,
                                {x, y, x + w, y + h}, false);

  // The two take turns, so that a busy machine slows both alike: the editor opens, the pointer
  // crosses the buttons, the editor closes; then the bare window, alone on the screen, repaints
  // the same areas.
  std::vector<double> overlay_times, bare_times;
  std::vector<RECT> areas;
  for (int round = 0; round < kRounds; ++round) {
    win::start_capture();
    const HWND overlay = FindWindowW(L"Tessivo.overlay", nullptr);
    if (!overlay || !IsWindowVisible(overlay)) {
      std::fprintf(stderr, "the overlay did not show\n");
      return 1;
    }
    SendMessageW(overlay, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(600, 300));
    SendMessageW(overlay, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(1000, 600));
    SendMessageW(overlay, WM_LBUTTONUP, 0, MAKELPARAM(1000, 600));
    UpdateWindow(overlay);
    settle(100);
    for (int i = 0; i < kWarmUp + kRoundCrossings; ++i) {
      const double start = now_ms();
      SendMessageW(overlay, WM_MOUSEMOVE, 0, at(i % 2 == 0 ? kBrush : kPencil));
      RECT area{};
      if (!GetUpdateRect(overlay, &area, FALSE)) {
        std::fprintf(stderr, "a crossing repainted nothing\n");
        return 1;
      }
      UpdateWindow(overlay);
      GdiFlush();
      const double end = now_ms();
      if (i < kWarmUp) continue;
      overlay_times.push_back(end - start);
      areas.push_back(area);
    }
    SetForegroundWindow(away);
    settle(100);

    SetWindowPos(bare, HWND_TOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    UpdateWindow(bare);
    settle(100);
    for (int i = 0; i < kWarmUp + kRoundCrossings; ++i) {
      const RECT& area = areas[areas.size() - kRoundCrossings + size_t(i % kRoundCrossings)];
      const double start = now_ms();
      InvalidateRect(bare, &area, FALSE);
      UpdateWindow(bare);
      GdiFlush();
      const double end = now_ms();
      if (i >= kWarmUp) bare_times.push_back(end - start);
    }
    ShowWindow(bare, SW_HIDE);
    settle(100);
  }

  const RECT& a = areas.front();
  const double overlay_ms = median(overlay_times), bare_ms = median(bare_times);
  std::printf(
      "%d crossings between two tool buttons, median, repainted area %ldx%ld at (%ld, %ld)\n",
      kRounds * kRoundCrossings, a.right - a.left, a.bottom - a.top, a.left, a.top);
  std::printf("overlay: mouse move + repaint   %8.3f ms\n", overlay_ms);
  std::printf("bare window: blit of that area  %8.3f ms\n", bare_ms);
  std::printf("ratio                           %8.2f (goal at most 2)\n", overlay_ms / bare_ms);
  return 0;
}
