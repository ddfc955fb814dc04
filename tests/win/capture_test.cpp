// ctest: desktop
// Freezing the real screen under Wine: helper windows of a known pattern must show in the
// pixels where they stand, and be offered for snapping unless they are hidden, minimised, tool,
// click-through or fully transparent windows.
#include "win/capture/capture.h"

#include <dwmapi.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "../support/win_screen.h"
#include "win/base/handles.h"

namespace tessivo::win {
namespace {

using namespace std::chrono_literals;
using test::kStripes;
using test::pump_for;

UniqueWindow make_window(DWORD ex_style, const RECT& r, bool visible = true) {
  return test::make_pattern_window(ex_style | WS_EX_TOPMOST | WS_EX_NOACTIVATE, r, visible);
}

IntRect window_rect_of(HWND window, const FrozenScreen& frozen) {
  RECT r;
  GetWindowRect(window, &r);
  const IntPoint a = frozen.from_screen(r.left, r.top);
  const IntPoint b = frozen.from_screen(r.right, r.bottom);
  return {a.x, a.y, b.x, b.y};
}

COLORREF pixel_at(const Image& image, int32_t x, int32_t y) {
  const uint8_t* p = image.pixels.data() + (std::size_t(y) * image.width + x) * 4;
  return RGB(p[2], p[1], p[0]);
}

bool shows_pattern(const Image& image, const IntRect& r) {
  for (int i = 0; i < 4; ++i) {
    const int32_t x = r.left + int32_t(r.width() * (2 * i + 1) / 8);
    for (const int32_t y : {r.top + 2, r.top + int32_t(r.height() / 2), r.bottom - 3}) {
      if (pixel_at(image, x, y) != kStripes[i]) return false;
    }
  }
  return true;
}

// Grabs until the window's pattern has reached the screen (the X server paints a moment after
// the window does), at most about three seconds.
FrozenScreen grab_showing(HWND window) {
  FrozenScreen frozen;
  for (int attempt = 0; attempt < 30; ++attempt) {
    pump_for(100ms);
    auto grabbed = grab_screen();
    if (!grabbed) {
      ADD_FAILURE() << grabbed.error().text();
      return frozen;
    }
    frozen = std::move(*grabbed);
    if (shows_pattern(frozen.image, window_rect_of(window, frozen))) break;
  }
  return frozen;
}

std::size_t index_of(const std::vector<IntRect>& windows, const IntRect& r) {
  return std::size_t(std::find(windows.begin(), windows.end(), r) - windows.begin());
}

TEST(GrabScreen, CoversTheWholeVirtualScreenOpaquely) {
  auto frozen = grab_screen();
  ASSERT_TRUE(frozen.has_value()) << frozen.error().text();
  EXPECT_EQ(frozen->image.width, uint32_t(GetSystemMetrics(SM_CXVIRTUALSCREEN)));
  EXPECT_EQ(frozen->image.height, uint32_t(GetSystemMetrics(SM_CYVIRTUALSCREEN)));
  EXPECT_EQ(frozen->image.width, 1920u) << "the test X server's screen";
  EXPECT_EQ(frozen->image.height, 1080u);
  EXPECT_EQ(frozen->origin_x, GetSystemMetrics(SM_XVIRTUALSCREEN));
  EXPECT_EQ(frozen->origin_y, GetSystemMetrics(SM_YVIRTUALSCREEN));
  ASSERT_TRUE(frozen->image.is_consistent());
  std::size_t translucent = 0;
  for (std::size_t i = 3; i < frozen->image.pixels.size(); i += 4) {
    translucent += frozen->image.pixels[i] != 255;
  }
  EXPECT_EQ(translucent, 0u);

  ASSERT_FALSE(frozen->monitors.empty());
  IntRect all{};
  for (const Monitor& m : frozen->monitors) {
    EXPECT_EQ(m.scale, 1.0f) << "Wine answers 96 dpi";
    all = all.is_empty() ? m.rect()
                         : IntRect{std::min(all.left, m.left), std::min(all.top, m.top),
                                   std::max(all.right, m.right), std::max(all.bottom, m.bottom)};
  }
  EXPECT_EQ(all, (IntRect{0, 0, 1920, 1080}));
}

// How many bytes differ from `reading`: the colour bytes, and when `opaque` the alpha bytes that
// are not 255.
std::size_t bytes_differing(std::span<const uint8_t> bytes, std::span<const uint8_t> reading,
                            bool opaque) {
  if (bytes.size() != reading.size()) return std::max(bytes.size(), reading.size());
  std::size_t differing = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i % 4 == 3) {
      differing += opaque && bytes[i] != 255;
    } else {
      differing += bytes[i] != reading[i];
    }
  }
  return differing;
}

TEST(GrabScreen, ItsPictureIsAPlainReadingOfTheScreenMadeOpaque) {
  // The buffers brought in while the screen is copied, and the copy that sets the alpha, must
  // leave every colour byte as one plain blit of the screen gives it, whichever canvas the
  // screen went through: one of its own, the buffer given, or its own again beside a buffer
  // of another size, which stays untouched.
  const UniqueWindow window = make_window(0, {300, 200, 540, 360});
  ASSERT_TRUE(window);
  (void)grab_showing(window.get());
  const VirtualScreen screen = virtual_screen();
  const struct {
    const char* name;
    int32_t width, height;  // of the buffer given; 0 for none
  } cases[] = {{"none", 0, 0},
               {"the screen's size", screen.width, screen.height},
               {"another size", screen.width - 1, screen.height}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GdiCanvas into;
    if (c.width > 0) {
      auto made = GdiCanvas::create(c.width, c.height);
      ASSERT_TRUE(made.has_value());
      into = std::move(*made);
      std::memset(into.pixels(), 0x5A, into.byte_size());
    }
    bool compared = false;
    for (int attempt = 0; attempt < 5 && !compared; ++attempt) {
      const test::ScreenImage before = test::read_screen();
      auto frozen = grab_screen(screen, into ? &into : nullptr);
      const test::ScreenImage after = test::read_screen();
      ASSERT_TRUE(frozen.has_value()) << frozen.error().text();
      if (before.image.pixels.empty() || before.image.pixels != after.image.pixels) continue;
      compared = true;
      EXPECT_EQ(bytes_differing(frozen->image.pixels, before.image.pixels, true), 0u);
      if (c.width == screen.width) {
        EXPECT_EQ(bytes_differing(into.bytes(), before.image.pixels, false), 0u)
            << "the buffer holds what the blit gave";
      } else if (into) {
        EXPECT_TRUE(std::all_of(into.bytes().begin(), into.bytes().end(),
                                [](uint8_t b) { return b == 0x5A; }));
      }
    }
    EXPECT_TRUE(compared) << "the screen never held still between two readings";
  }
}

TEST(GrabScreen, AHelperWindowShowsWhereItStandsAndIsOfferedForSnapping) {
  const UniqueWindow lower = make_window(0, {300, 200, 540, 360});
  const UniqueWindow upper = make_window(0, {480, 320, 680, 460});
  ASSERT_TRUE(lower && upper);
  SetWindowPos(upper.get(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  const FrozenScreen frozen = grab_showing(upper.get());

  const IntRect lower_rect = window_rect_of(lower.get(), frozen);
  const IntRect upper_rect = window_rect_of(upper.get(), frozen);
  EXPECT_EQ(upper_rect, (IntRect{480, 320, 680, 460}));
  EXPECT_TRUE(shows_pattern(frozen.image, upper_rect)) << "the upper window's stripes";
  // The lower window's first stripe is not covered by the upper window.
  EXPECT_EQ(pixel_at(frozen.image, 320, 250), kStripes[0]);
  EXPECT_EQ(pixel_at(frozen.image, 500, 340), kStripes[0]) << "the upper window is on top";
  for (const int32_t y : {320, 390, 459}) {
    const uint8_t* p = frozen.image.pixels.data() + (std::size_t(y) * frozen.image.width + 600) * 4;
    EXPECT_EQ(p[3], 255);
  }

  // GetWindowRect's rectangles (Wine's DWM gives no frame bounds), the upper one first.
  const std::size_t upper_at = index_of(frozen.windows, upper_rect);
  const std::size_t lower_at = index_of(frozen.windows, lower_rect);
  ASSERT_LT(upper_at, frozen.windows.size());
  ASSERT_LT(lower_at, frozen.windows.size());
  EXPECT_LT(upper_at, lower_at);
  EXPECT_EQ(frozen.window_at(500, 340), upper_rect);
  EXPECT_EQ(frozen.window_at(320, 250), lower_rect);

  RECT bounds{};
  const HRESULT hr =
      DwmGetWindowAttribute(upper.get(), DWMWA_EXTENDED_FRAME_BOUNDS, &bounds, sizeof bounds);
  RecordProperty("dwm_extended_frame_bounds_hresult", std::to_string(hr));
  EXPECT_EQ(snap_window_rect(upper.get()), (IntRect{480, 320, 680, 460}));
}

TEST(GrabScreen, WindowsNotToSnapToAreLeftOut) {
  struct Case {
    const char* name;
    DWORD ex_style;
    bool visible;
    bool minimise;
    int alpha;  // < 0: not layered
  };
  const Case cases[] = {
      {"hidden", 0, false, false, -1},
      {"minimised", 0, true, true, -1},
      {"tool window", WS_EX_TOOLWINDOW, true, false, -1},
      {"click-through", WS_EX_TRANSPARENT, true, false, -1},
      {"fully transparent layered", WS_EX_LAYERED, true, false, 0},
  };
  std::vector<UniqueWindow> windows;
  std::vector<RECT> rects;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const RECT r{100 + LONG(i) * 150, 600, 200 + LONG(i) * 150, 700};
    UniqueWindow w = make_window(c.ex_style, r, c.visible);
    ASSERT_TRUE(w) << c.name;
    if (c.alpha >= 0) SetLayeredWindowAttributes(w.get(), 0, BYTE(c.alpha), LWA_ALPHA);
    if (c.minimise) ShowWindow(w.get(), SW_SHOWMINNOACTIVE);
    windows.push_back(std::move(w));
    rects.push_back(r);
  }
  // Beside them, windows that are offered: a half-transparent layered one and a plain one.
  const UniqueWindow half = make_window(WS_EX_LAYERED, {100, 800, 300, 900});
  SetLayeredWindowAttributes(half.get(), 0, 128, LWA_ALPHA);
  const UniqueWindow plain = make_window(0, {400, 800, 600, 900});
  const FrozenScreen frozen = grab_showing(plain.get());

  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(snap_window_rect(windows[i].get()), std::nullopt) << cases[i].name;
    const IntPoint a = frozen.from_screen(rects[i].left, rects[i].top);
    const IntPoint b = frozen.from_screen(rects[i].right, rects[i].bottom);
    EXPECT_EQ(index_of(frozen.windows, {a.x, a.y, b.x, b.y}), frozen.windows.size())
        << cases[i].name;
    EXPECT_EQ(index_of(frozen.windows, window_rect_of(windows[i].get(), frozen)),
              frozen.windows.size())
        << cases[i].name << " is listed where it stands now";
  }
  EXPECT_TRUE(IsIconic(windows[1].get()));
  EXPECT_LT(index_of(frozen.windows, window_rect_of(half.get(), frozen)), frozen.windows.size());
  EXPECT_LT(index_of(frozen.windows, window_rect_of(plain.get(), frozen)), frozen.windows.size());
}

TEST(MonitorScale, ThePrimaryMonitorAt96Dpi) {
  const HMONITOR primary = MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY);
  MONITORINFO info{};
  info.cbSize = sizeof info;
  ASSERT_TRUE(GetMonitorInfoW(primary, &info));
  const Monitor m = monitor_scale(primary, info.rcMonitor, virtual_screen());
  EXPECT_EQ(m, (Monitor{0, 0, 1920, 1080, 1.0f}));
}

TEST(CursorInImage, TheCursorMinusTheOrigin) {
  ASSERT_TRUE(SetCursorPos(123, 456));
  FrozenScreen frozen;
  frozen.origin_x = -100;
  frozen.origin_y = 50;
  EXPECT_EQ(cursor_in_image(frozen), (IntPoint{223, 406}));
}

}  // namespace
}  // namespace tessivo::win
