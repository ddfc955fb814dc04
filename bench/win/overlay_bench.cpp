// From the capture command to the frozen screen on display: start_capture (grab, session,
// show, first paint, activation) against a bare program that does one BitBlt of the virtual
// screen and one blit of it to a topmost window, in the same run. Both are timed from outside:
// a second thread polls a screen pixel over a helper window of one colour until it shows what
// each path puts there (the overlay dims it; the bare blit copies it inverted, so that the
// reader can tell the copy from the screen it was made of).
#include <windows.h>

#include <cstdio>
#include <vector>

#include "bench_support.h"
#include "win/gdi/gdi.h"
#include "win/overlay/overlay.h"

namespace {

constexpr int kRuns = 21;
constexpr COLORREF kColour = RGB(200, 100, 50);
constexpr RECT kPatch{200, 200, 600, 500};
constexpr POINT kProbe{400, 350};

using namespace tessivo::bench;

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

}  // namespace

int wmain() {
  using namespace tessivo;
  if (auto created = win::create_overlay_window(GetModuleHandleW(nullptr)); !created) {
    std::fprintf(stderr, "overlay: %s\n", created.error().text().c_str());
    return 1;
  }
  patch_colour = kColour;
  make_window(L"bench.patch", patch_proc, WS_EX_TOPMOST | WS_EX_NOACTIVATE, kPatch);
  // Taking the activation from the overlay closes it without the wait that hiding an active
  // window costs under Wine.
  const HWND away = make_window(L"bench.away", patch_proc, 0, {1700, 900, 1800, 1000});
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

  ScreenReader reader(kProbe);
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
