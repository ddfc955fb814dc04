#include "win/capture/capture.h"

#include <dwmapi.h>
#include <emmintrin.h>

#include <cstring>
#include <new>
#include <string>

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

// The DIB's bytes with every alpha byte 255 (the screen leaves it undefined).
Image opaque_image(const GdiCanvas& canvas) {
  Image image;
  image.width = uint32_t(canvas.width());
  image.height = uint32_t(canvas.height());
  const uint8_t* source = canvas.pixels();
  image.pixels.assign(source, source + canvas.byte_size());
  uint8_t* p = image.pixels.data();
  const std::size_t count = canvas.byte_size() / 4;
  std::size_t i = 0;
  // Four pixels at a time: this runs over the whole screen before the editor shows.
  const __m128i alpha = _mm_set1_epi32(int32_t(0xFF000000u));
  for (; i + 4 <= count; i += 4) {
    auto* chunk = reinterpret_cast<__m128i*>(p + i * 4);
    _mm_storeu_si128(chunk, _mm_or_si128(_mm_loadu_si128(chunk), alpha));
  }
  for (; i < count; ++i) {
    uint32_t pixel;
    std::memcpy(&pixel, p + i * 4, 4);
    pixel |= 0xFF000000u;
    std::memcpy(p + i * 4, &pixel, 4);
  }
  return image;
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

Result<FrozenScreen> grab(const VirtualScreen& screen) {
  auto canvas = GdiCanvas::create(screen.width, screen.height);
  if (!canvas) return std::unexpected(canvas.error());
  if (auto blitted = blit_screen(*canvas, screen); !blitted) {
    return std::unexpected(blitted.error());
  }
  GdiFlush();
  FrozenScreen frozen;
  frozen.image = opaque_image(*canvas);
  frozen.monitors = list_monitors(screen);
  frozen.windows = list_windows(screen);
  frozen.origin_x = screen.x;
  frozen.origin_y = screen.y;
  return frozen;  // the canvas is released here, as on every way out
}

}  // namespace

VirtualScreen virtual_screen() {
  return {GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
          GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

Result<FrozenScreen> grab_screen() {
  try {
    return grab(virtual_screen());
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
