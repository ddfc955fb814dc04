// Freezing the screen against the one blit it cannot do without: grab_screen (canvas, blit,
// copy with opaque alpha, monitors, snap windows) and a bare BitBlt of the virtual screen into
// a DIB section made beforehand, each the median of many runs.
#include <windows.h>

#include <cstdio>
#include <utility>
#include <vector>

#include "bench_support.h"
#include "win/capture/capture.h"
#include "win/gdi/gdi.h"

namespace {

constexpr int kRuns = 41;

using namespace tessivo::bench;

template <typename F>
double median_ms(F&& run) {
  run();  // warm-up
  std::vector<double> times;
  for (int i = 0; i < kRuns; ++i) {
    const double start = now_ms();
    if (!run()) return -1;
    times.push_back(now_ms() - start);
  }
  return median(std::move(times));
}

}  // namespace

int wmain() {
  using namespace tessivo;
  const VirtualScreen screen = win::virtual_screen();
  std::size_t windows = 0;
  const double freeze = median_ms([&] {
    auto frozen = win::grab_screen();
    if (!frozen) {
      std::fprintf(stderr, "grab_screen: %s\n", frozen.error().text().c_str());
      return false;
    }
    windows = frozen->windows.size();
    return true;
  });

  auto canvas = win::GdiCanvas::create(screen.width, screen.height);
  if (!canvas) {
    std::fprintf(stderr, "canvas: %s\n", canvas.error().text().c_str());
    return 1;
  }
  const HDC screen_dc = GetDC(nullptr);
  const double blit = median_ms([&] {
    const bool ok = BitBlt(canvas->dc(), 0, 0, screen.width, screen.height, screen_dc, screen.x,
                           screen.y, SRCCOPY | CAPTUREBLT);
    GdiFlush();
    return ok;
  });
  ReleaseDC(nullptr, screen_dc);
  if (freeze < 0 || blit < 0) return 1;

  std::printf("virtual screen %dx%d, %zu snap windows, median of %d runs\n", screen.width,
              screen.height, windows, kRuns);
  std::printf("grab_screen            %8.2f ms\n", freeze);
  std::printf("bare BitBlt into a DIB %8.2f ms\n", blit);
  std::printf("ratio                  %8.2f\n", freeze / blit);
  return 0;
}
