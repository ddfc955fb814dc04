// The editor's panels in tessivo.exe with the default settings, watched from outside: after a
// selection the screen shows both panels with their icons; keys and clicks choose tools, resting
// on a button shows its tooltip, the palette changes the colour, the wheel the width, and Close
// closes. The mouse and the keys come through SendInput; a BitBlt of the screen reads back what
// the user sees.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <array>
#include <string>

#include "../support/test_support.h"
#include "../support/win_screen.h"
#include "harness.h"
#include "image/png.h"

using namespace std::chrono_literals;

namespace tessivo::e2e {
namespace {

namespace fs = std::filesystem;
using namespace test;

constexpr auto kPaintWait = 10s;
constexpr COLORREF kAccent = RGB(47, 111, 235);

// For the selection (600, 300)-(1000, 600), worked out by hand: the tools panel below it at its
// right end, the queries panel right of it at its bottom end; the buttons are 32 px squares.
constexpr RECT kTools{622, 608, 1000, 648};
constexpr RECT kQueries{1008, 300, 1048, 600};
constexpr int kToolsTop = 612;     // the buttons' top edge
constexpr int kPencilLeft = 626;   // the tools follow 32 px apart
constexpr int kPaletteLeft = 891;  // after a separator of 9
constexpr int kUndoLeft = 923;
constexpr int kCloseLeft = 964;
constexpr POINT kPaletteDot{907, 628};
// The palette below the tools panel: (797, 652)-(1017, 690), swatches of 26 from x 803.
constexpr int kSwatchY = 671;
constexpr int swatch_x(int i) { return 816 + 26 * i; }
constexpr std::array<COLORREF, 8> kDefaultColours{
    RGB(0xE5, 0x39, 0x35), RGB(0xFB, 0x8C, 0x00), RGB(0xFD, 0xD8, 0x35), RGB(0x43, 0xA0, 0x47),
    RGB(0x1E, 0x88, 0xE5), RGB(0x8E, 0x24, 0xAA), RGB(0x21, 0x21, 0x21), RGB(0xFF, 0xFF, 0xFF)};

RECT tool_square(int index) {
  const int left = kPencilLeft + 32 * index;
  return {left, kToolsTop, left + 32, kToolsTop + 32};
}
RECT square_at(int left) { return {left, kToolsTop, left + 32, kToolsTop + 32}; }
POINT centre(const RECT& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

int brightness(COLORREF c) { return std::max({GetRValue(c), GetGValue(c), GetBValue(c)}); }

// The dark panel body (32, 32, 32) at alpha 246 over any background.
bool panel_body(COLORREF c) {
  for (const int v : {GetRValue(c), GetGValue(c), GetBValue(c)}) {
    if (v < 28 || v > 42) return false;
  }
  return true;
}

// The brightest pixel of a rectangle.
int brightest(const ScreenImage& shot, const RECT& r) {
  int most = 0;
  for (int y = r.top; y < r.bottom; ++y) {
    for (int x = r.left; x < r.right; ++x) most = std::max(most, brightness(shot.at(x, y)));
  }
  return most;
}

// A button's background, near its top-left corner and clear of its icon.
COLORREF button_background(const ScreenImage& shot, const RECT& square) {
  return shot.at(square.left + 5, square.top + 5);
}

void send_wheel(int notches) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dwFlags = MOUSEEVENTF_WHEEL;
  input.mi.mouseData = DWORD(notches * WHEEL_DELTA);
  SendInput(1, &input, sizeof input);
  pump_for(std::chrono::milliseconds(60));
}

class Chrome : public ::testing::Test {
 protected:
  void SetUp() override {
    SetCursorPos(100, 100);
    auto started = start_ready_program(fs::path(TESSIVO_PROGRAM), box_);
    ASSERT_TRUE(started) << started.error().text();
    program_ = std::move(started->process);
    main_ = started->main;
    overlay_ = started->overlay;
    before_ = read_screen();
  }

  void TearDown() override {
    if (!program_) return;
    EXPECT_EQ(close_editor_program(*program_, main_, overlay_), std::optional<DWORD>(0))
        << program_->error_output();
  }

  // The screen once `condition` holds, or the last reading after the wait.
  ScreenImage when(const std::function<bool(const ScreenImage&)>& condition) {
    return screen_when(condition, kPaintWait);
  }

  Sandbox box_ = Sandbox::create();
  std::unique_ptr<Process> program_;
  HWND main_ = nullptr;
  HWND overlay_ = nullptr;
  ScreenImage before_;
};

TEST_F(Chrome, PanelsToolsTooltipPaletteWheelAndClose) {
  send_key(VK_SNAPSHOT);
  ASSERT_TRUE(pump_until([&] { return IsWindowVisible(overlay_) != FALSE; }, 20s))
      << program_->error_output();
  ASSERT_TRUE(pump_until([&] { return GetForegroundWindow() == overlay_; }, 10s));
  drag({600, 300}, {800, 450}, {1000, 600});

  // Both panels: their bodies just inside their edges, the dimmed screen just outside.
  const auto panels_shown = [&](const ScreenImage& s) {
    return panel_body(s.at(kTools.left + 1, 628)) && panel_body(s.at(kTools.right - 2, 628)) &&
           panel_body(s.at(700, kTools.top + 1)) && panel_body(s.at(700, kTools.bottom - 2)) &&
           panel_body(s.at(kQueries.left + 2, 400)) && panel_body(s.at(kQueries.right - 2, 400)) &&
           panel_body(s.at(1028, kQueries.top + 1)) && panel_body(s.at(1028, kQueries.bottom - 2));
  };
  ScreenImage shot = when(panels_shown);
  save_for_a_person(shot, "chrome_panels.png");
  ASSERT_TRUE(panels_shown(shot));
  for (const POINT outside :
       {POINT{kTools.left - 6, 628}, POINT{kTools.right + 6, 640}, POINT{700, kTools.top - 5},
        POINT{700, kTools.bottom + 7}, POINT{kQueries.left - 6, 400},
        POINT{kQueries.right + 6, 400}, POINT{1028, kQueries.top - 5}}) {
    EXPECT_EQ(shot.at(outside.x, outside.y), dimmed(before_.at(outside.x, outside.y)))
        << outside.x << "," << outside.y;
  }
  // Icons: every tool light on the dark body; Undo grey without shapes; Close light.
  for (int t = 0; t < 8; ++t) EXPECT_GT(brightest(shot, tool_square(t)), 200) << t;
  EXPECT_LT(brightest(shot, square_at(kUndoLeft)), 130);
  EXPECT_GT(brightest(shot, square_at(kCloseLeft)), 200);
  for (const int y : {516, 548, 580}) {  // Copy, Copy text, Save
    EXPECT_GT(brightest(shot, {1012, y - 16, 1044, y + 16}), 200) << y;
  }

  // R, and R again, toggle the Rectangle button.
  const RECT rectangle = tool_square(4);
  send_key('R');
  shot = when([&](const ScreenImage& s) { return button_background(s, rectangle) == kAccent; });
  EXPECT_EQ(button_background(shot, rectangle), kAccent);
  send_key('R');
  shot = when([&](const ScreenImage& s) { return panel_body(button_background(s, rectangle)); });
  EXPECT_TRUE(panel_body(button_background(shot, rectangle)));

  // Keypad 1 chooses the Arrow, a click the Line.
  const RECT arrow = tool_square(3);
  const RECT line = tool_square(2);
  send_key(VK_NUMPAD1);
  shot = when([&](const ScreenImage& s) { return button_background(s, arrow) == kAccent; });
  EXPECT_EQ(button_background(shot, arrow), kAccent);
  click_at(centre(line));
  shot = when([&](const ScreenImage& s) {
    return button_background(s, line) == kAccent && panel_body(button_background(s, arrow));
  });
  EXPECT_EQ(button_background(shot, line), kAccent);
  EXPECT_TRUE(panel_body(button_background(shot, arrow)));

  // Resting on Close shows its tooltip in a bubble below the panel, its text light.
  const RECT below_close{kCloseLeft - 40, kTools.bottom + 4, kCloseLeft + 72, kTools.bottom + 28};
  EXPECT_LT(brightest(shot, below_close), 150);
  send_mouse(centre(square_at(kCloseLeft)));
  shot = when([&](const ScreenImage& s) { return brightest(s, below_close) > 200; });
  save_for_a_person(shot, "chrome_tooltip.png");
  EXPECT_GT(brightest(shot, below_close), 200);
  EXPECT_LT(brightness(shot.at(kCloseLeft + 16, kTools.bottom + 5)), 60);  // the dark pill

  // The palette opens below with the eight default colours; the first is ringed.
  click_at(centre(square_at(kPaletteLeft)));
  const auto palette_shown = [&](const ScreenImage& s) {
    for (int i = 0; i < 8; ++i) {
      if (s.at(swatch_x(i), kSwatchY) != kDefaultColours[i]) return false;
    }
    return true;
  };
  shot = when(palette_shown);
  save_for_a_person(shot, "chrome_palette.png");
  EXPECT_TRUE(palette_shown(shot));
  EXPECT_GT(brightness(shot.at(swatch_x(0), kSwatchY - 11)), 230);
  EXPECT_LT(brightness(shot.at(swatch_x(1), kSwatchY - 11)), 120);

  // The fourth swatch turns the Palette button's dot green and closes the palette.
  click_at({swatch_x(3), kSwatchY});
  const COLORREF green = kDefaultColours[3];
  shot = when([&](const ScreenImage& s) {
    return s.at(kPaletteDot.x, kPaletteDot.y) == green &&
           s.at(swatch_x(0), kSwatchY) != kDefaultColours[0];
  });
  EXPECT_EQ(shot.at(kPaletteDot.x, kPaletteDot.y), green);
  EXPECT_NE(shot.at(swatch_x(0), kSwatchY), kDefaultColours[0]);

  // The wheel grows the dot: at width 4 its radius is 5, at 8 it is 7.
  const POINT rim{kPaletteDot.x + 5, kPaletteDot.y};
  EXPECT_NE(shot.at(rim.x, rim.y), green);
  send_wheel(4);
  shot = when([&](const ScreenImage& s) { return s.at(rim.x, rim.y) == green; });
  EXPECT_EQ(shot.at(rim.x, rim.y), green);

  // Close hides the overlay.
  click_at(centre(square_at(kCloseLeft)));
  EXPECT_TRUE(pump_until([&] { return !IsWindowVisible(overlay_); }, 20s));
}

}  // namespace
}  // namespace tessivo::e2e
