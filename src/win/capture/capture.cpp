#include "win/capture/capture.h"

#include <dwmapi.h>
#include <emmintrin.h>

#include <atomic>
#include <cstring>
#include <new>
#include <string>

#include "base/workers.h"
#include "capture/snap_filter.h"
#include "text/text.h"
#include "win/base/dpi.h"
#include "win/base/error.h"
#include "win/gdi/gdi.h"

namespace tessivo::win {
namespace {

static_assert(kExToolWindow == WS_EX_TOOLWINDOW && kExTransparent == WS_EX_TRANSPARENT &&
              kExLayered == WS_EX_LAYERED && kLayeredAlpha == LWA_ALPHA);

static_assert(kSrcCopyCaptureBlt == (SRCCOPY | CAPTUREBLT));

IntRect to_rect(const RECT& r) {
  return {int32_t(r.left), int32_t(r.top), int32_t(r.right), int32_t(r.bottom)};
}

class ScreenWindow final : public WindowProbe {
 public:
  explicit ScreenWindow(HWND window) : window_(window) {}

  bool is_visible() override { return IsWindowVisible(window_); }
  bool is_iconic() override { return IsIconic(window_); }
  uint32_t extended_style() override {
    return static_cast<uint32_t>(GetWindowLongW(window_, GWL_EXSTYLE));
  }
  std::optional<LayeredAttributes> layered_attributes() override {
    BYTE alpha = 255;
    DWORD flags = 0;
    if (!GetLayeredWindowAttributes(window_, nullptr, &alpha, &flags)) return std::nullopt;
    return LayeredAttributes{alpha, flags};
  }
  uint32_t cloaked() override {
    DWORD value = 0;
    const HRESULT hr = DwmGetWindowAttribute(window_, DWMWA_CLOAKED, &value, sizeof value);
    return SUCCEEDED(hr) ? value : 0;
  }
  std::u16string class_name() override {
    wchar_t name[32] = {};
    const int length = GetClassNameW(window_, name, 32);
    return std::u16string(name, name + (length > 0 ? length : 0));
  }
  std::optional<IntRect> extended_frame_bounds() override {
    RECT r{};
    const HRESULT hr = DwmGetWindowAttribute(window_, DWMWA_EXTENDED_FRAME_BOUNDS, &r, sizeof r);
    if (FAILED(hr)) return std::nullopt;
    return to_rect(r);
  }
  std::optional<IntRect> window_rect() override {
    RECT r{};
    if (!GetWindowRect(window_, &r)) return std::nullopt;
    return to_rect(r);
  }

 private:
  HWND window_;
};

Result<void> blit_screen(const GdiCanvas& canvas, const VirtualScreen& screen) {
  SetLastError(ERROR_SUCCESS);
  ScreenDc screen_dc;
  if (!screen_dc.get()) return std::unexpected(gdi_error(ERROR_INVALID_HANDLE));
  SetLastError(ERROR_SUCCESS);
  if (!BitBlt(canvas.dc(), 0, 0, screen.width, screen.height, screen_dc.get(), screen.x, screen.y,
              kSrcCopyCaptureBlt)) {
    return std::unexpected(gdi_error(ERROR_INVALID_HANDLE));
  }
  return {};
}

// Writes to every page of `bytes` once without changing what it holds (an atomic or of 0,
// which loses nothing while another thread writes there too), so that the page faults of a
// fresh buffer are taken here instead of by whoever draws into it first.
void bring_in_pages(std::span<uint8_t> bytes) {
  constexpr uintptr_t kPage = 4096;
  const uintptr_t end = reinterpret_cast<uintptr_t>(bytes.data() + bytes.size());
  for (uintptr_t at = (reinterpret_cast<uintptr_t>(bytes.data()) + 3) & ~uintptr_t{3};
       at + 4 <= end; at = (at + kPage) & ~(kPage - 1)) {
    std::atomic_ref<uint32_t>(*reinterpret_cast<uint32_t*>(at))
        .fetch_or(0, std::memory_order_relaxed);
  }
}

// `count` pixels copied with every alpha byte set to 255 (the screen leaves it undefined).
void copy_opaque(const uint8_t* source, uint8_t* target, std::size_t count) {
  std::size_t i = 0;
  const __m128i alpha = _mm_set1_epi32(int32_t(0xFF000000u));
  for (; i + 4 <= count; i += 4) {
    const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i * 4));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(target + i * 4), _mm_or_si128(pixels, alpha));
  }
  for (; i < count; ++i) {
    uint32_t pixel;
    std::memcpy(&pixel, source + i * 4, 4);
    pixel |= 0xFF000000u;
    std::memcpy(target + i * 4, &pixel, 4);
  }
}

std::vector<Monitor> list_monitors(const VirtualScreen& screen) {
  std::vector<ListedMonitor> listed;
  EnumDisplayMonitors(nullptr, nullptr, collect_monitor, reinterpret_cast<LPARAM>(&listed));
  std::vector<Monitor> monitors;
  monitors.reserve(listed.size());
  for (const ListedMonitor& m : listed) monitors.push_back(monitor_scale(m.handle, m.rect, screen));
  return monitors_or_whole(std::move(monitors), screen);
}

std::vector<IntRect> list_windows(const VirtualScreen& screen) {
  std::vector<HWND> windows;
  EnumWindows(collect_window, reinterpret_cast<LPARAM>(&windows));
  return window_rects_in_screen(windows, screen);
}

Result<FrozenScreen> grab(const VirtualScreen& screen, const GdiCanvas* into) {
  // A second screen-sized buffer costs its page faults and its release: the one given serves
  // when it fits.
  GdiCanvas own;
  const GdiCanvas* canvas = into;
  if (!canvas || canvas->width() != screen.width || canvas->height() != screen.height) {
    auto made = GdiCanvas::create(screen.width, screen.height);
    if (!made) return std::unexpected(made.error());
    own = std::move(*made);
    canvas = &own;
  }
  FrozenScreen frozen;
  frozen.image.width = uint32_t(canvas->width());
  frozen.image.height = uint32_t(canvas->height());
  {
    // The blit mostly waits for the display's picture. Meanwhile other threads take the page
    // faults of the fresh buffers (so that the copy below and the first paint find their
    // memory in place) and list the monitors and windows.
    TaskGroup helpers;
    helpers.start([&] { bring_in_pages(canvas->bytes()); });
    helpers.start([&] { frozen.image.pixels.resize(canvas->byte_size()); });
    helpers.start([&] {
      frozen.monitors = list_monitors(screen);
      frozen.windows = list_windows(screen);
    });
    const auto blitted = blit_screen(*canvas, screen);
    helpers.wait();
    if (!blitted) return std::unexpected(blitted.error());
  }
  GdiFlush();
  // On this thread alone: the copy is over before other threads would have woken up.
  copy_opaque(canvas->pixels(), frozen.image.pixels.data(), canvas->byte_size() / 4);
  frozen.origin_x = screen.x;
  frozen.origin_y = screen.y;
  return frozen;  // a canvas of its own is released here, as on every way out
}

}  // namespace

VirtualScreen virtual_screen() {
  return {GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
          GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

Result<FrozenScreen> grab_screen() { return grab_screen(virtual_screen(), nullptr); }

Result<FrozenScreen> grab_screen(const VirtualScreen& screen, const GdiCanvas* into) {
  try {
    return grab(screen, into);
  } catch (const std::bad_alloc&) {  // a screen too large for the memory left
    return std::unexpected(os_error(ERROR_NOT_ENOUGH_MEMORY));
  }
}

BOOL CALLBACK collect_monitor(HMONITOR monitor, HDC, LPRECT rect, LPARAM data) {
  try {
    reinterpret_cast<std::vector<ListedMonitor>*>(data)->push_back({monitor, *rect});
    return TRUE;
  } catch (...) {
    return FALSE;  // out of memory: the monitors listed so far stand
  }
}

BOOL CALLBACK collect_window(HWND window, LPARAM data) {
  try {
    reinterpret_cast<std::vector<HWND>*>(data)->push_back(window);
    return TRUE;
  } catch (...) {
    return FALSE;
  }
}

Monitor monitor_scale(HMONITOR monitor, const RECT& rect, const VirtualScreen& screen) {
  return monitor_in_image(to_rect(rect), screen, effective_monitor_dpi(monitor));
}

std::optional<IntRect> snap_window_rect(HWND window) {
  ScreenWindow probe(window);
  return tessivo::snap_window_rect(probe);
}

std::vector<IntRect> window_rects_in_screen(std::span<const HWND> windows,
                                            const VirtualScreen& screen) {
  std::vector<IntRect> rects;
  for (const HWND window : windows) {
    const auto rect = snap_window_rect(window);
    if (!rect) continue;
    if (const auto clipped = window_rect_in_screen(*rect, screen)) rects.push_back(*clipped);
  }
  return rects;
}

IntPoint cursor_in_image(const FrozenScreen& frozen) {
  POINT cursor{};
  if (!GetCursorPos(&cursor)) cursor = {};
  return frozen.from_screen(cursor.x, cursor.y);
}

std::string_view freeze_failure_title() { return translate("The screen didn't freeze"); }

}  // namespace tessivo::win
