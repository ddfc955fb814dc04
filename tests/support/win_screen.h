#pragma once
// What the Windows tests that watch the real screen share: a window of a known pattern, a
// message pump, a reading of the screen as the user sees it, and mouse and keys through
// SendInput.

#include <windows.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "image/image.h"
#include "image/png.h"
#include "test_support.h"
#include "win/base/handles.h"
#include "win/gdi/gdi.h"

namespace tessivo::test {

// Four vertical stripes, each a quarter of the client area; a second set for a changed screen.
inline constexpr std::array<COLORREF, 4> kStripes{RGB(220, 30, 40), RGB(20, 200, 60),
                                                  RGB(30, 40, 210), RGB(250, 240, 10)};
inline constexpr std::array<COLORREF, 4> kOtherStripes{RGB(90, 160, 250), RGB(250, 120, 0),
                                                       RGB(120, 0, 160), RGB(0, 150, 150)};
inline std::atomic<bool> other_stripes{false};

inline LRESULT CALLBACK pattern_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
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

inline const wchar_t* pattern_class() {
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
inline win::UniqueWindow make_pattern_window(DWORD ex_style, const RECT& r, bool visible = true) {
  win::UniqueWindow window(CreateWindowExW(ex_style, pattern_class(), L"pattern", WS_POPUP, r.left,
                                           r.top, r.right - r.left, r.bottom - r.top, nullptr,
                                           nullptr, GetModuleHandleW(nullptr), nullptr));
  if (window && visible) {
    ShowWindow(window.get(), SW_SHOWNOACTIVATE);
    UpdateWindow(window.get());
  }
  return window;
}

inline void pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

inline void pump_for(std::chrono::milliseconds duration) {
  const auto end = std::chrono::steady_clock::now() + duration;
  do {
    pump();
    Sleep(5);
  } while (std::chrono::steady_clock::now() < end);
}

// Waits for a condition while this thread's windows keep being served.
inline bool pump_until(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    pump();
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    Sleep(20);
  }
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
inline ScreenImage read_screen() {
  ScreenImage shot;
  std::atomic<bool> done{false};
  std::thread reader([&] {
    shot.x = GetSystemMetrics(SM_XVIRTUALSCREEN);
    shot.y = GetSystemMetrics(SM_YVIRTUALSCREEN);
    const int w = GetSystemMetrics(SM_CXVIRTUALSCREEN);
    const int h = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    if (auto canvas = win::GdiCanvas::create(w, h)) {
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
  while (!done) pump_for(std::chrono::milliseconds(5));
  reader.join();
  return shot;
}

// Reads the screen until the condition holds or `timeout` has passed (the X server shows a
// paint a moment after it was made); the last reading.
inline ScreenImage screen_when(const std::function<bool(const ScreenImage&)>& condition,
                               std::chrono::milliseconds timeout) {
  ScreenImage shot;
  const auto end = std::chrono::steady_clock::now() + timeout;
  do {
    pump_for(std::chrono::milliseconds(50));
    shot = read_screen();
    if (!shot.image.pixels.empty() && condition(shot)) break;
  } while (std::chrono::steady_clock::now() < end);
  return shot;
}

// Leaves a reading of the screen as a PNG file in the test output folder.
inline void save_for_a_person(const ScreenImage& shot, const char* name) {
  if (auto png = encode_png(shot.image)) {
    write_file(output_dir() / name,
               std::string_view(reinterpret_cast<const char*>(png->data()), png->size()));
  }
}

inline COLORREF dimmed(COLORREF c) {
  return RGB(GetRValue(c) * 120 >> 8, GetGValue(c) * 120 >> 8, GetBValue(c) * 120 >> 8);
}

inline COLORREF as_is(COLORREF c) { return c; }

inline bool whitish(COLORREF c) {
  return GetRValue(c) >= 235 && GetGValue(c) >= 235 && GetBValue(c) >= 235;
}

// Sample points of a rectangle, kept `margin` px inside it.
inline std::vector<POINT> samples(const RECT& r, int margin, int step = 37) {
  std::vector<POINT> points;
  for (int y = r.top + margin; y < r.bottom - margin; y += step) {
    for (int x = r.left + margin; x < r.right - margin; x += step) points.push_back({x, y});
  }
  return points;
}

inline bool shows_as_before(const ScreenImage& now, const ScreenImage& before, const RECT& r,
                            int margin) {
  for (const POINT p : samples(r, margin)) {
    if (now.at(p.x, p.y) != before.at(p.x, p.y)) return false;
  }
  return true;
}

inline bool shows_dimmed(const ScreenImage& now, const ScreenImage& before, const RECT& r,
                         int margin) {
  for (const POINT p : samples(r, margin)) {
    if (now.at(p.x, p.y) != dimmed(before.at(p.x, p.y))) return false;
  }
  return true;
}

// The four stripes of the pattern window at `pattern`, each read in its middle, passed
// through `f`.
inline bool shows_stripes(const ScreenImage& shot, const RECT& pattern,
                          const std::array<COLORREF, 4>& stripes, COLORREF (*f)(COLORREF) = as_is) {
  const int w = pattern.right - pattern.left;
  for (int i = 0; i < 4; ++i) {
    const int x = pattern.left + w * (2 * i + 1) / 8;
    if (shot.at(x, (pattern.top + pattern.bottom) / 2) != f(stripes[i])) return false;
  }
  return true;
}

// The mouse, by absolute position on the primary screen: aimed at the middle of the pixel, so
// that rounding either way lands on it.
inline void send_mouse(POINT at, DWORD buttons = 0) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dx =
      LONG((int64_t{2 * at.x + 1} * 65536) / (2 * int64_t{GetSystemMetrics(SM_CXSCREEN)}));
  input.mi.dy =
      LONG((int64_t{2 * at.y + 1} * 65536) / (2 * int64_t{GetSystemMetrics(SM_CYSCREEN)}));
  input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | buttons;
  SendInput(1, &input, sizeof input);
  pump_for(std::chrono::milliseconds(60));
}

inline void click_at(POINT at) {
  send_mouse(at);
  send_mouse(at, MOUSEEVENTF_LEFTDOWN);
  send_mouse(at, MOUSEEVENTF_LEFTUP);
}

// A drag with the left button through `via`: the press, a step between and the release.
inline void drag(POINT from, POINT via, POINT to) {
  send_mouse(from);
  send_mouse(from, MOUSEEVENTF_LEFTDOWN);
  send_mouse(via);
  send_mouse(to);
  send_mouse(to, MOUSEEVENTF_LEFTUP);
}

// Keys held together, in one SendInput: pressed in order, released in the reverse order (a
// chord such as Ctrl+Shift+C). Whether every event went in; the caller waits for them to
// arrive.
inline bool send_chord(std::initializer_list<WORD> keys) {
  std::vector<INPUT> inputs;
  const auto add = [&](WORD key, DWORD flags) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.wScan = WORD(MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = flags;
    inputs.push_back(input);
  };
  for (const WORD key : keys) add(key, 0);
  for (auto it = std::rbegin(keys); it != std::rend(keys); ++it) add(*it, KEYEVENTF_KEYUP);
  return SendInput(UINT(inputs.size()), inputs.data(), sizeof inputs[0]) == inputs.size();
}

// The chord, then a moment for the keys to arrive.
inline void send_keys(std::initializer_list<WORD> keys) {
  send_chord(keys);
  pump_for(std::chrono::milliseconds(60));
}

inline void send_key(WORD key) { send_keys({key}); }

// Only this text on the clipboard, as CF_UNICODETEXT.
inline bool put_clipboard_text(std::wstring_view text) {
  if (!OpenClipboard(nullptr)) return false;
  EmptyClipboard();
  const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
  bool ok = false;
  if (block) {
    std::memcpy(GlobalLock(block), text.data(), text.size() * sizeof(wchar_t));
    GlobalUnlock(block);
    ok = SetClipboardData(CF_UNICODETEXT, block) != nullptr;
    if (!ok) GlobalFree(block);
  }
  CloseClipboard();
  return ok;
}

// The clipboard's CF_UNICODETEXT as it stands (line ends untouched); empty without one.
inline std::wstring clipboard_unicode_text() {
  std::wstring out;
  for (int i = 0; i < 50 && !OpenClipboard(nullptr); ++i) Sleep(20);
  if (const HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* text = static_cast<const wchar_t*>(GlobalLock(data))) {
      out = text;
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return out;
}

// How many of a text mask's fully covered pixels the screen shows in `colour` with the mask's
// top-left corner at (x, y), and how many there are.
inline std::pair<int, int> mask_pixels_shown(const ScreenImage& shot, const TextMask& mask,
                                             int32_t x, int32_t y, COLORREF colour) {
  int shown = 0, full = 0;
  for (int32_t my = 0; my < mask.height; ++my) {
    for (int32_t mx = 0; mx < mask.width; ++mx) {
      if (mask.coverage[std::size_t(my) * std::size_t(mask.width) + std::size_t(mx)] != 255) {
        continue;
      }
      ++full;
      if (shot.at(x + mx, y + my) == colour) ++shown;
    }
  }
  return {shown, full};
}

inline RECT virtual_screen() {
  const int x = GetSystemMetrics(SM_XVIRTUALSCREEN);
  const int y = GetSystemMetrics(SM_YVIRTUALSCREEN);
  return {x, y, x + GetSystemMetrics(SM_CXVIRTUALSCREEN), y + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

}  // namespace tessivo::test
