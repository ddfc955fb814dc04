#pragma once
// The position pattern: a window of tests/tools/win/pattern_window.exe, started by the test,
// whose every pixel's colour names its own screen position, so that a picture taken of it
// shows any offset, flip or mix-up of rows and columns.

#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "../support/win_screen.h"
#include "harness.h"
#include "image/image.h"

namespace tessivo::e2e {

// The pattern's colour at screen position (x, y), for positions from 0 to 4095.
inline COLORREF pattern_colour(int32_t x, int32_t y) {
  return RGB(x & 0xFF, y & 0xFF, ((x >> 8) & 0x0F) | (((y >> 8) & 0x0F) << 4));
}

// The window at `r` (screen coordinates), once the screen shows it; an error otherwise.
inline Result<std::unique_ptr<Process>> start_pattern_window(const Sandbox& box, const RECT& r) {
  StartOptions options;
  options.arguments = {std::to_wstring(r.left), std::to_wstring(r.top), std::to_wstring(r.right),
                       std::to_wstring(r.bottom)};
  auto started =
      Process::start(std::filesystem::path(TESSIVO_TOOLS_DIR) / "pattern_window.exe", box, options);
  if (!started) return started;
  const POINT corners[] = {
      {r.left, r.top}, {r.right - 1, r.bottom - 1}, {r.left + 7, r.bottom - 3}};
  const test::ScreenImage shot = test::screen_when(
      [&](const test::ScreenImage& s) {
        for (const POINT p : corners) {
          if (s.at(p.x, p.y) != pattern_colour(p.x, p.y)) return false;
        }
        return true;
      },
      std::chrono::seconds(20));
  for (const POINT p : corners) {
    if (shot.image.pixels.empty() || shot.at(p.x, p.y) != pattern_colour(p.x, p.y)) {
      return fail("the pattern window did not show at " + std::to_string(p.x) + "," +
                  std::to_string(p.y));
    }
  }
  return started;
}

// Where a picture (blue, green, red, alpha, rows top-down) whose top-left pixel was taken at
// screen position `origin` first differs from the pattern, as "x,y: seen r g b" in screen
// coordinates; empty when every pixel is the pattern's.
inline std::string pattern_mismatch(const Image& picture, POINT origin) {
  for (uint32_t y = 0; y < picture.height; ++y) {
    for (uint32_t x = 0; x < picture.width; ++x) {
      const uint8_t* p = picture.pixels.data() + (std::size_t(y) * picture.width + x) * 4;
      const int32_t sx = origin.x + int32_t(x), sy = origin.y + int32_t(y);
      if (RGB(p[2], p[1], p[0]) != pattern_colour(sx, sy)) {
        return std::to_string(sx) + "," + std::to_string(sy) + ": seen " + std::to_string(p[2]) +
               " " + std::to_string(p[1]) + " " + std::to_string(p[0]);
      }
    }
  }
  return {};
}

// The capture hotkey freezes the screen under the program's editor, then, once the editor has
// the keyboard, a drag from the selection's top-left corner through `via` to its bottom-right
// one over the pattern, the pointer left at `rest`. A hidden overlay can stay on the X server's
// screen a moment longer: the screen must show the bare pattern there again first, or the
// freeze takes the last editor's frame into its picture. What did not come, with the program's
// error stream; empty when the selection was made.
inline std::string freeze_and_select(const Process& program, HWND overlay, const RECT& r, POINT via,
                                     POINT rest) {
  using namespace std::chrono_literals;
  SetCursorPos(rest.x, rest.y);
  const auto bare = [&](const test::ScreenImage& s) {
    return s.at(r.left, r.top) == pattern_colour(r.left, r.top) &&
           s.at(r.right - 1, r.bottom - 1) == pattern_colour(r.right - 1, r.bottom - 1);
  };
  if (!bare(test::screen_when(bare, 10s))) return "the screen did not show the bare pattern";
  test::send_key(VK_SNAPSHOT);
  if (!test::pump_until([&] { return IsWindowVisible(overlay) != FALSE; }, 20s)) {
    return "the editor did not show: " + program.error_output();
  }
  if (!test::pump_until([&] { return GetForegroundWindow() == overlay; }, 10s)) {
    return "the editor did not get the keyboard: " + program.error_output();
  }
  test::drag({r.left, r.top}, via, {r.right, r.bottom});
  test::send_mouse(rest);
  return {};
}
// A test over the pattern: COM on the test's thread (for WIC), its sandbox, and the pattern
// window at `pattern` once the screen shows it, the mouse parked at `rest` meanwhile.
class PatternTest : public ::testing::Test {
 protected:
  PatternTest(RECT pattern, POINT rest) : pattern_rect_(pattern), rest_(rest) {}
  void SetUp() override {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    SetCursorPos(rest_.x, rest_.y);
    auto pattern = start_pattern_window(box_, pattern_rect_);
    ASSERT_TRUE(pattern) << pattern.error().text();
    pattern_ = std::move(*pattern);
  }
  void TearDown() override { CoUninitialize(); }

  Sandbox box_ = Sandbox::create();
  std::unique_ptr<Process> pattern_;

 private:
  RECT pattern_rect_;
  POINT rest_;
};

}  // namespace tessivo::e2e
