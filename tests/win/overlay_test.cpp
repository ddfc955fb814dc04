// ctest: desktop
// The overlay window on the real screen under Wine, driven in this process: a helper window
// paints a known pattern, start_capture freezes the screen under the overlay, and a second
// thread reads the screen back with a plain BitBlt of the screen DC to see what the user sees.
// The mouse and the keys come through SendInput.
#include "win/overlay/overlay.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "../support/test_support.h"
#include "image/image.h"
#include "image/png.h"
#include "win/base/handles.h"
#include "win/gdi/gdi.h"
#include "win/overlay/overlay_results.h"
#include "win/stubs/stub_calls.h"

namespace tessivo::win {
namespace {

// Four vertical stripes, each a quarter of the client area; a second set for a changed screen.
constexpr std::array<COLORREF, 4> kStripes{RGB(220, 30, 40), RGB(20, 200, 60), RGB(30, 40, 210),
                                           RGB(250, 240, 10)};
constexpr std::array<COLORREF, 4> kOtherStripes{RGB(90, 160, 250), RGB(250, 120, 0),
                                                RGB(120, 0, 160), RGB(0, 150, 150)};
std::atomic<bool> other_stripes{false};

constexpr RECT kPattern{600, 300, 1080, 620};
constexpr COLORREF kAccent = RGB(47, 111, 235);

LRESULT CALLBACK pattern_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message != WM_PAINT) return DefWindowProcW(window, message, wparam, lparam);
  PAINTSTRUCT paint;
  const HDC dc = BeginPaint(window, &paint);
  RECT client;
  GetClientRect(window, &client);
  const auto& stripes = other_stripes ? kOtherStripes : kStripes;
  for (int i = 0; i < 4; ++i) {
    const RECT stripe{client.right * i / 4, 0, client.right * (i + 1) / 4, client.bottom};
    const HBRUSH brush = CreateSolidBrush(stripes[i]);
    FillRect(dc, &stripe, brush);
    DeleteObject(brush);
  }
  EndPaint(window, &paint);
  return 0;
}

const wchar_t* pattern_class() {
  static const wchar_t* name = [] {
    WNDCLASSEXW c{};
    c.cbSize = sizeof c;
    c.lpfnWndProc = pattern_proc;
    c.hInstance = GetModuleHandleW(nullptr);
    c.lpszClassName = L"Tessivo.test.pattern";
    RegisterClassExW(&c);
    return c.lpszClassName;
  }();
  return name;
}

// Shown without activation: under Wine without a window manager, hiding or destroying an
// active window waits two seconds for a focus change that never comes.
UniqueWindow make_window(DWORD ex_style, const RECT& r) {
  UniqueWindow window(CreateWindowExW(ex_style, pattern_class(), L"overlay test", WS_POPUP, r.left,
                                      r.top, r.right - r.left, r.bottom - r.top, nullptr, nullptr,
                                      GetModuleHandleW(nullptr), nullptr));
  if (window) {
    ShowWindow(window.get(), SW_SHOWNOACTIVATE);
    UpdateWindow(window.get());
  }
  return window;
}

void pump_for(DWORD milliseconds) {
  const DWORD start = GetTickCount();
  do {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    Sleep(5);
  } while (GetTickCount() - start < milliseconds);
}

struct ScreenImage {
  Image image;
  int32_t x = 0;  // the virtual screen's origin
  int32_t y = 0;

  COLORREF at(int32_t sx, int32_t sy) const {
    const uint8_t* p =
        image.pixels.data() + (std::size_t(sy - y) * image.width + std::size_t(sx - x)) * 4;
    return RGB(p[2], p[1], p[0]);
  }
};

// What is on the screen now, read by a thread of its own while this one keeps pumping.
ScreenImage read_screen() {
  ScreenImage shot;
  std::atomic<bool> done{false};
  std::thread reader([&] {
    shot.x = GetSystemMetrics(SM_XVIRTUALSCREEN);
    shot.y = GetSystemMetrics(SM_YVIRTUALSCREEN);
    const int w = GetSystemMetrics(SM_CXVIRTUALSCREEN);
    const int h = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    if (auto canvas = GdiCanvas::create(w, h)) {
      const HDC screen = GetDC(nullptr);
      BitBlt(canvas->dc(), 0, 0, w, h, screen, shot.x, shot.y, SRCCOPY);
      ReleaseDC(nullptr, screen);
      GdiFlush();
      shot.image.width = uint32_t(w);
      shot.image.height = uint32_t(h);
      shot.image.pixels.assign(canvas->pixels(), canvas->pixels() + canvas->byte_size());
    }
    done = true;
  });
  while (!done) pump_for(5);
  reader.join();
  return shot;
}

// Reads the screen until the condition holds, at most about three seconds (the X server shows
// a paint a moment after it was made); the last reading.
ScreenImage screen_when(const std::function<bool(const ScreenImage&)>& condition) {
  ScreenImage shot;
  for (int attempt = 0; attempt < 30; ++attempt) {
    pump_for(100);
    shot = read_screen();
    if (!shot.image.pixels.empty() && condition(shot)) break;
  }
  return shot;
}

COLORREF dimmed(COLORREF c) {
  return RGB(GetRValue(c) * 120 >> 8, GetGValue(c) * 120 >> 8, GetBValue(c) * 120 >> 8);
}

bool whitish(COLORREF c) {
  return GetRValue(c) >= 235 && GetGValue(c) >= 235 && GetBValue(c) >= 235;
}

// Sample points of a rectangle, kept `margin` px inside it.
std::vector<POINT> samples(const RECT& r, int margin, int step = 37) {
  std::vector<POINT> points;
  for (int y = r.top + margin; y < r.bottom - margin; y += step) {
    for (int x = r.left + margin; x < r.right - margin; x += step) points.push_back({x, y});
  }
  return points;
}

bool shows_as_before(const ScreenImage& now, const ScreenImage& before, const RECT& r, int margin) {
  for (const POINT p : samples(r, margin)) {
    if (now.at(p.x, p.y) != before.at(p.x, p.y)) return false;
  }
  return true;
}

bool shows_dimmed(const ScreenImage& now, const ScreenImage& before, const RECT& r, int margin) {
  for (const POINT p : samples(r, margin)) {
    if (now.at(p.x, p.y) != dimmed(before.at(p.x, p.y))) return false;
  }
  return true;
}

bool shows_stripes(const ScreenImage& shot, const std::array<COLORREF, 4>& stripes) {
  const int w = kPattern.right - kPattern.left;
  for (int i = 0; i < 4; ++i) {
    const int x = kPattern.left + w * (2 * i + 1) / 8;
    if (shot.at(x, (kPattern.top + kPattern.bottom) / 2) != stripes[i]) return false;
  }
  return true;
}

// The mouse, by absolute position on the primary screen: aimed at the middle of the pixel, so
// that rounding either way lands on it.
void send_mouse(int x, int y, DWORD buttons = 0) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dx = LONG((int64_t{2 * x + 1} * 65536) / (2 * int64_t{GetSystemMetrics(SM_CXSCREEN)}));
  input.mi.dy = LONG((int64_t{2 * y + 1} * 65536) / (2 * int64_t{GetSystemMetrics(SM_CYSCREEN)}));
  input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | buttons;
  SendInput(1, &input, sizeof input);
  pump_for(60);
}

void click_at(int x, int y) {
  send_mouse(x, y);
  send_mouse(x, y, MOUSEEVENTF_LEFTDOWN);
  send_mouse(x, y, MOUSEEVENTF_LEFTUP);
}

void send_key(WORD key) {
  INPUT inputs[2]{};
  inputs[0].type = inputs[1].type = INPUT_KEYBOARD;
  inputs[0].ki.wVk = inputs[1].ki.wVk = key;
  inputs[1].ki.dwFlags = KEYEVENTF_KEYUP;
  SendInput(2, inputs, sizeof inputs[0]);
  pump_for(60);
}

HWND overlay_window() { return FindWindowW(L"Tessivo.overlay", nullptr); }

bool overlay_hidden_soon() {
  for (int i = 0; i < 100 && IsWindowVisible(overlay_window()); ++i) pump_for(50);
  return !IsWindowVisible(overlay_window());
}

class OverlayTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static const bool created = create_overlay_window(GetModuleHandleW(nullptr)).has_value();
    ASSERT_TRUE(created);
  }

  void SetUp() override {
    other_stripes = false;
    pattern = make_window(WS_EX_TOPMOST | WS_EX_NOACTIVATE, kPattern);
    ASSERT_TRUE(pattern);
    SetCursorPos(100, 100);  // over no window
    before = screen_when([](const ScreenImage& s) { return shows_stripes(s, kStripes); });
    ASSERT_TRUE(shows_stripes(before, kStripes));
  }

  void TearDown() override {
    if (IsWindowVisible(overlay_window())) send_key(VK_ESCAPE);
    overlay_hidden_soon();
  }

  const RECT screen_rect() const {
    const int x = GetSystemMetrics(SM_XVIRTUALSCREEN);
    const int y = GetSystemMetrics(SM_YVIRTUALSCREEN);
    return {x, y, x + GetSystemMetrics(SM_CXVIRTUALSCREEN),
            y + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
  }

  UniqueWindow pattern;
  ScreenImage before;
};

TEST_F(OverlayTest, CaptureShowsTheFrozenScreenDimmedOverTheWholeVirtualScreen) {
  clear_stub_calls();
  start_capture();
  const HWND overlay = overlay_window();
  ASSERT_NE(overlay, nullptr);
  EXPECT_TRUE(IsWindowVisible(overlay));
  RECT placed;
  GetWindowRect(overlay, &placed);
  const RECT screen = screen_rect();
  EXPECT_TRUE(EqualRect(&placed, &screen));
  EXPECT_EQ(GetForegroundWindow(), overlay);
  EXPECT_EQ(stub_calls(), (std::vector<std::string>{"ensure_spare_browser_window()"}));

  // With the cursor over no window, everything is dimmed, the pattern too.
  const ScreenImage shot =
      screen_when([&](const ScreenImage& s) { return shows_dimmed(s, before, screen, 0); });
  EXPECT_TRUE(shows_dimmed(shot, before, screen, 0));
}

TEST_F(OverlayTest, HoverShowsTheSnapFrameAndAClickOrADragSelects) {
  start_capture();
  const int mid_y = (kPattern.top + kPattern.bottom) / 2;

  // Hovering the pattern window: it shows as it is, inside an accent frame.
  send_mouse(840, 460);
  ScreenImage shot = screen_when([&](const ScreenImage& s) {
    return shows_as_before(s, before, kPattern, 3) && s.at(kPattern.left, mid_y) == kAccent;
  });
  EXPECT_TRUE(shows_as_before(shot, before, kPattern, 3));
  EXPECT_EQ(shot.at(kPattern.left, mid_y), kAccent);
  EXPECT_EQ(shot.at(kPattern.left + 1, mid_y), kAccent);
  EXPECT_EQ(shot.at(kPattern.right - 1, mid_y), kAccent);
  EXPECT_EQ(shot.at(kPattern.left - 1, mid_y), dimmed(before.at(kPattern.left - 1, mid_y)));
  EXPECT_TRUE(shows_dimmed(shot, before, {0, 0, 500, 250}, 0));

  // A click selects exactly that window: no accent any more, the selection's frame just
  // outside it, the picture untouched inside it.
  click_at(840, 460);
  const int frame_y = kPattern.top + 40;  // clear of the handles
  shot = screen_when([&](const ScreenImage& s) {
    return s.at(kPattern.left, frame_y) == before.at(kPattern.left, frame_y) &&
           whitish(s.at(kPattern.left - 1, frame_y));
  });
  EXPECT_EQ(shot.at(kPattern.left, frame_y), before.at(kPattern.left, frame_y));
  EXPECT_EQ(shot.at(kPattern.right - 1, frame_y), before.at(kPattern.right - 1, frame_y));
  EXPECT_TRUE(whitish(shot.at(kPattern.left - 1, frame_y)));
  EXPECT_TRUE(whitish(shot.at(kPattern.right, frame_y)));
  EXPECT_TRUE(whitish(shot.at(kPattern.left + 60, kPattern.top - 1)));
  EXPECT_TRUE(whitish(shot.at(kPattern.left + 60, kPattern.bottom)));
  EXPECT_EQ(shot.at(kPattern.left - 2, frame_y), dimmed(before.at(kPattern.left - 2, frame_y)));
  EXPECT_TRUE(shows_as_before(shot, before, kPattern, 12));

  // A right click starts over; a drag across the pattern then draws that rectangle.
  send_mouse(840, 460, MOUSEEVENTF_RIGHTDOWN);
  send_mouse(840, 460, MOUSEEVENTF_RIGHTUP);
  ASSERT_TRUE(IsWindowVisible(overlay_window()));
  send_mouse(650, 350);
  send_mouse(650, 350, MOUSEEVENTF_LEFTDOWN);
  send_mouse(750, 400);
  send_mouse(850, 460);
  send_mouse(850, 460, MOUSEEVENTF_LEFTUP);
  const RECT dragged{650, 350, 850, 460};
  const RECT rest_of_pattern{900, 480, 1080, 620};
  shot = screen_when([&](const ScreenImage& s) {
    return shows_as_before(s, before, dragged, 12) && shows_dimmed(s, before, rest_of_pattern, 3);
  });
  EXPECT_TRUE(shows_as_before(shot, before, dragged, 12));
  EXPECT_TRUE(shows_dimmed(shot, before, rest_of_pattern, 3));
  EXPECT_TRUE(whitish(shot.at(649, 380)));
  EXPECT_TRUE(whitish(shot.at(850, 380)));
  EXPECT_EQ(shot.at(648, 380), dimmed(before.at(648, 380)));
  EXPECT_EQ(shot.at(851, 380), dimmed(before.at(851, 380)));
  EXPECT_EQ(shot.at(kPattern.left, 380), dimmed(before.at(kPattern.left, 380)));
  if (auto png = encode_png(shot.image)) {  // for a person to look at
    test::write_file(test::output_dir() / "overlay_selection.png",
                     std::string_view(reinterpret_cast<const char*>(png->data()), png->size()));
  }
}

TEST_F(OverlayTest, EscapeAndLostActivationHideItAndTheNextCaptureFreezesAnew) {
  start_capture();
  ASSERT_TRUE(IsWindowVisible(overlay_window()));
  send_key(VK_ESCAPE);
  EXPECT_TRUE(overlay_hidden_soon());

  // The screen changes while no editor is open.
  other_stripes = true;
  InvalidateRect(pattern.get(), nullptr, FALSE);
  UpdateWindow(pattern.get());
  const ScreenImage changed =
      screen_when([](const ScreenImage& s) { return shows_stripes(s, kOtherStripes); });
  ASSERT_TRUE(shows_stripes(changed, kOtherStripes));

  start_capture();
  ASSERT_TRUE(IsWindowVisible(overlay_window()));
  const ScreenImage shot =
      screen_when([&](const ScreenImage& s) { return shows_dimmed(s, changed, kPattern, 0); });
  EXPECT_TRUE(shows_dimmed(shot, changed, kPattern, 0));

  // Results for a session are only freed while none asks for them; a message of the same
  // number that this process did not post carries nothing the overlay touches.
  EXPECT_TRUE(post_query_result(overlay_window(), 7, std::make_unique<QueryResult>()));
  EXPECT_TRUE(post_mask_result(overlay_window(), std::make_unique<MaskResult>()));
  PostMessageW(overlay_window(), kQueryReady, 7, LPARAM(0x12345678));
  PostMessageW(overlay_window(), kTextRead, 0, LPARAM(-1));
  pump_for(100);
  EXPECT_TRUE(IsWindowVisible(overlay_window()));

  // Another window takes the activation: the editor closes at once.
  UniqueWindow other = make_window(0, {40, 700, 240, 800});
  SetForegroundWindow(other.get());
  EXPECT_TRUE(overlay_hidden_soon());
  ShowWindow(other.get(), SW_HIDE);
}

TEST_F(OverlayTest, ARightClickWithoutASelectionCloses) {
  start_capture();
  send_mouse(100, 100);
  send_mouse(100, 100, MOUSEEVENTF_RIGHTDOWN);
  send_mouse(100, 100, MOUSEEVENTF_RIGHTUP);
  EXPECT_TRUE(overlay_hidden_soon());
}

}  // namespace
}  // namespace tessivo::win
