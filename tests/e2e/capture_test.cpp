// Freezing the screen in tessivo.exe itself, watched from outside: a window of this process
// paints a known pattern, the hotkey (pressed through SendInput) or a posted tray click shows
// the overlay of the program, and a plain BitBlt of the screen DC here reads back what the
// user sees. The mouse and the keys come through SendInput too.
#include <gtest/gtest.h>
#include <windows.h>

#include <array>
#include <string>

#include "../support/test_support.h"
#include "../support/win_screen.h"
#include "harness.h"
#include "image/png.h"
#include "win/app/messages.h"
#include "win/base/handles.h"

using namespace std::chrono_literals;

namespace tessivo::e2e {
namespace {

namespace fs = std::filesystem;
using namespace test;

constexpr RECT kPattern{600, 300, 1080, 620};
constexpr POINT kOverPattern{840, 460};
constexpr POINT kOverNothing{100, 100};
constexpr COLORREF kAccent = RGB(47, 111, 235);

// Another process paints, and the X server shows a paint a moment after it was made.
constexpr auto kPaintWait = 10s;

// Points a quarter along each side of `r`, clear of the selection's handles: on the edge
// inside `r` (`offset` 0), or `offset` pixels out from it.
std::array<POINT, 4> edge_points(const RECT& r, int offset) {
  const int qx = r.left + (r.right - r.left) / 4;
  const int qy = r.top + (r.bottom - r.top) / 4;
  return {POINT{r.left - offset, qy}, POINT{r.right - 1 + offset, qy}, POINT{qx, r.top - offset},
          POINT{qx, r.bottom - 1 + offset}};
}

std::string at_text(POINT p) { return std::to_string(p.x) + "," + std::to_string(p.y); }

// What keeps the screen from showing `r` selected, or nothing: the frozen picture untouched
// inside up to its edges, the white frame just outside, dimmed beyond it.
std::string selection_fault(const ScreenImage& shot, const ScreenImage& before, const RECT& r) {
  for (const POINT p : edge_points(r, 0)) {
    if (shot.at(p.x, p.y) != before.at(p.x, p.y)) return "not untouched at " + at_text(p);
  }
  for (const POINT p : edge_points(r, 1)) {
    if (!whitish(shot.at(p.x, p.y))) return "no frame at " + at_text(p);
  }
  for (const POINT p : edge_points(r, 2)) {
    if (shot.at(p.x, p.y) != dimmed(before.at(p.x, p.y))) return "not dimmed at " + at_text(p);
  }
  if (!shows_as_before(shot, before, r, 12)) return "not untouched inside";
  return {};
}

// What keeps the screen from showing the window `r` offered for a click, or nothing: the
// accent frame on its edges, the picture untouched inside it, dimmed outside.
std::string snap_frame_fault(const ScreenImage& shot, const ScreenImage& before, const RECT& r) {
  for (const POINT p : edge_points(r, 0)) {
    if (shot.at(p.x, p.y) != kAccent) return "no accent at " + at_text(p);
  }
  for (const POINT p : edge_points(r, 1)) {
    if (shot.at(p.x, p.y) != dimmed(before.at(p.x, p.y))) return "not dimmed at " + at_text(p);
  }
  if (!shows_as_before(shot, before, r, 3)) return "not untouched inside";
  return {};
}

class Capture : public ::testing::Test {
 protected:
  void SetUp() override {
    other_stripes = false;
    SetCursorPos(kOverNothing.x, kOverNothing.y);
    pattern_ = make_pattern_window(WS_EX_TOPMOST | WS_EX_NOACTIVATE, kPattern);
    ASSERT_TRUE(pattern_);

    auto ready = start_ready_program(fs::path(TESSIVO_PROGRAM), box_);
    ASSERT_TRUE(ready) << ready.error().text();
    program_ = std::move(ready->process);
    main_ = ready->main;
    overlay_ = ready->overlay;
    EXPECT_FALSE(IsWindowVisible(overlay_));
    // The screen as it is with the program running (its notification-area icon may show).
    before_ = settled_screen(kStripes);
    ASSERT_TRUE(shows_stripes(before_, kPattern, kStripes));
  }

  void TearDown() override {
    if (!program_) return;
    EXPECT_EQ(close_editor_program(*program_, main_, overlay_), std::optional<DWORD>(0))
        << program_->error_output();
    EXPECT_TRUE(program_->message_boxes().empty());
  }

  void press_hotkey() { send_key(VK_SNAPSHOT); }
  void click_tray_icon() {
    ASSERT_TRUE(PostMessageW(main_, win::AppMessage::kTrayCallback, 0, WM_LBUTTONUP));
  }
  bool overlay_shown() {
    return pump_until([&] { return IsWindowVisible(overlay_) != FALSE; }, 20s);
  }
  bool overlay_hidden() {
    return pump_until([&] { return !IsWindowVisible(overlay_); }, 20s);
  }

  // The overlay of the program covers the virtual screen, in front and active.
  void expect_overlay_over_the_screen() {
    DWORD owner = 0;
    GetWindowThreadProcessId(overlay_, &owner);
    EXPECT_EQ(owner, program_->id());
    RECT placed{};
    GetWindowRect(overlay_, &placed);
    const RECT screen = virtual_screen();
    EXPECT_TRUE(EqualRect(&placed, &screen))
        << placed.left << "," << placed.top << "," << placed.right << "," << placed.bottom;
    EXPECT_EQ(screen.right - screen.left, 1920);
    EXPECT_EQ(screen.bottom - screen.top, 1080);
    EXPECT_TRUE(pump_until([&] { return GetForegroundWindow() == overlay_; }, 10s));
  }

  // The screen once it shows `stripes` and two readings in a row agree.
  ScreenImage settled_screen(const std::array<COLORREF, 4>& stripes) {
    ScreenImage last;
    return screen_when(
        [&](const ScreenImage& s) {
          const bool settled =
              shows_stripes(s, kPattern, stripes) && s.image.pixels == last.image.pixels;
          last = s;
          return settled;
        },
        kPaintWait);
  }

  void change_pattern() {
    other_stripes = true;
    InvalidateRect(pattern_.get(), nullptr, FALSE);
    UpdateWindow(pattern_.get());
  }

  Sandbox box_ = Sandbox::create();
  win::UniqueWindow pattern_;
  ScreenImage before_;
  std::unique_ptr<Process> program_;
  HWND main_ = nullptr;
  HWND overlay_ = nullptr;
};

TEST_F(Capture, TheHotkeyShowsTheFrozenScreenDimmedOverTheWholeVirtualScreen) {
  press_hotkey();
  ASSERT_TRUE(overlay_shown()) << program_->error_output();
  expect_overlay_over_the_screen();
  // With the cursor over no window, everything is dimmed, the pattern too.
  const RECT screen = virtual_screen();
  const ScreenImage shot = screen_when(
      [&](const ScreenImage& s) { return shows_dimmed(s, before_, screen, 0); }, kPaintWait);
  EXPECT_TRUE(shows_dimmed(shot, before_, screen, 0));
  save_for_a_person(shot, "capture_hotkey.png");
}

TEST_F(Capture, ATrayLeftClickShowsTheFrozenScreenToo) {
  click_tray_icon();
  ASSERT_TRUE(overlay_shown()) << program_->error_output();
  expect_overlay_over_the_screen();
  const RECT screen = virtual_screen();
  const ScreenImage shot = screen_when(
      [&](const ScreenImage& s) { return shows_dimmed(s, before_, screen, 0); }, kPaintWait);
  EXPECT_TRUE(shows_dimmed(shot, before_, screen, 0));
}

TEST_F(Capture, HoverShowsTheSnapFrameAndAClickOrADragSelects) {
  press_hotkey();
  ASSERT_TRUE(overlay_shown()) << program_->error_output();
  ASSERT_TRUE(pump_until([&] { return GetForegroundWindow() == overlay_; }, 10s));

  // Hovering the pattern window: it shows as it is, inside an accent frame.
  send_mouse(kOverPattern);
  ScreenImage shot = screen_when(
      [&](const ScreenImage& s) { return snap_frame_fault(s, before_, kPattern).empty(); },
      kPaintWait);
  EXPECT_EQ(snap_frame_fault(shot, before_, kPattern), "");
  EXPECT_TRUE(shows_dimmed(shot, before_, {200, 0, 500, 250}, 0));
  save_for_a_person(shot, "capture_hover.png");

  // A click selects exactly that window; the rest stays dimmed.
  click_at(kOverPattern);
  shot = screen_when(
      [&](const ScreenImage& s) { return selection_fault(s, before_, kPattern).empty(); },
      kPaintWait);
  EXPECT_EQ(selection_fault(shot, before_, kPattern), "");
  EXPECT_TRUE(shows_dimmed(shot, before_, {200, 0, 500, 250}, 0));
  save_for_a_person(shot, "capture_click.png");

  // A right click starts over; a drag across the pattern then selects that rectangle.
  send_mouse(kOverPattern, MOUSEEVENTF_RIGHTDOWN);
  send_mouse(kOverPattern, MOUSEEVENTF_RIGHTUP);
  ASSERT_TRUE(IsWindowVisible(overlay_));
  drag({650, 350}, {750, 400}, {850, 460});
  const RECT dragged{650, 350, 850, 460};
  const RECT rest_of_pattern{900, 480, 1080, 620};
  shot = screen_when(
      [&](const ScreenImage& s) {
        return selection_fault(s, before_, dragged).empty() &&
               shows_dimmed(s, before_, rest_of_pattern, 3);
      },
      kPaintWait);
  EXPECT_EQ(selection_fault(shot, before_, dragged), "");
  EXPECT_TRUE(shows_dimmed(shot, before_, rest_of_pattern, 3));
  EXPECT_EQ(shot.at(kPattern.left, 380), dimmed(before_.at(kPattern.left, 380)));
  save_for_a_person(shot, "capture_drag.png");
}

TEST_F(Capture, EscAndLostActivationHideItAndTheNextHotkeyFreezesAnew) {
  press_hotkey();
  ASSERT_TRUE(overlay_shown()) << program_->error_output();
  ASSERT_TRUE(pump_until([&] { return GetForegroundWindow() == overlay_; }, 10s));
  click_at(kOverPattern);
  ScreenImage shot = screen_when(
      [&](const ScreenImage& s) { return selection_fault(s, before_, kPattern).empty(); },
      kPaintWait);
  ASSERT_EQ(selection_fault(shot, before_, kPattern), "");

  // The screen changes under the open editor; the hotkey now only starts over on the same
  // frozen picture: the selection is gone, the pattern under the cursor is offered again.
  change_pattern();
  pump_for(200ms);
  press_hotkey();
  shot = screen_when(
      [&](const ScreenImage& s) { return snap_frame_fault(s, before_, kPattern).empty(); },
      kPaintWait);
  EXPECT_EQ(snap_frame_fault(shot, before_, kPattern), "");

  send_key(VK_ESCAPE);
  EXPECT_TRUE(overlay_hidden());
  const ScreenImage changed = settled_screen(kOtherStripes);
  ASSERT_TRUE(shows_stripes(changed, kPattern, kOtherStripes));

  // The next hotkey grabs the changed screen.
  SetCursorPos(kOverNothing.x, kOverNothing.y);
  press_hotkey();
  ASSERT_TRUE(overlay_shown()) << program_->error_output();
  shot = screen_when([&](const ScreenImage& s) { return shows_dimmed(s, changed, kPattern, 0); },
                     kPaintWait);
  EXPECT_TRUE(shows_dimmed(shot, changed, kPattern, 0));
  EXPECT_TRUE(shows_stripes(shot, kPattern, kOtherStripes, dimmed));

  // Another window takes the activation: the editor closes at once, the program runs on.
  ASSERT_TRUE(pump_until([&] { return GetForegroundWindow() == overlay_; }, 10s));
  win::UniqueWindow other = make_pattern_window(0, {40, 700, 240, 800});
  SetForegroundWindow(other.get());
  EXPECT_TRUE(overlay_hidden());
  EXPECT_FALSE(program_->wait_for_exit(0ms));
  ShowWindow(other.get(), SW_HIDE);
}

}  // namespace
}  // namespace tessivo::e2e
