// Drawing in tessivo.exe itself, watched from outside: the program freezes a screen that shows
// the position pattern, a drag selects part of it, and the keys and the mouse draw, move,
// delete, undo and redo shapes, write labels and let the Magic pencil clean up a stroke. The
// screen is read back with a BitBlt; wherever no shape is, every pixel of the selection must be
// the pattern's at its position.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "../support/test_support.h"
#include "../support/win_screen.h"
#include "harness.h"
#include "pattern_window.h"
#include "win/gdi/gdi.h"

using namespace std::chrono_literals;

namespace tessivo::e2e {
namespace {

namespace fs = std::filesystem;
using namespace test;

constexpr RECT kPattern{400, 200, 1300, 800};
constexpr RECT kSelection{600, 300, 1000, 600};
constexpr COLORREF kRed = RGB(0xE5, 0x39, 0x35);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr auto kPaintWait = 10s;

bool contains(const RECT& r, int x, int y) {
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// Where the screen first differs from the pattern inside `r` but outside `except`, as
// "x,y: seen r g b"; empty when nowhere.
std::string pattern_difference(const ScreenImage& shot, const RECT& r, const RECT& except = {}) {
  for (int y = r.top; y < r.bottom; ++y) {
    for (int x = r.left; x < r.right; ++x) {
      if (contains(except, x, y)) continue;
      const COLORREF c = shot.at(x, y);
      if (c != pattern_colour(x, y)) {
        return std::to_string(x) + "," + std::to_string(y) + ": seen " +
               std::to_string(GetRValue(c)) + " " + std::to_string(GetGValue(c)) + " " +
               std::to_string(GetBValue(c));
      }
    }
  }
  return {};
}

std::pair<int, int> label_pixels(const ScreenImage& shot, const TextMask& mask, int32_t x,
                                 int32_t y) {
  return mask_pixels_shown(shot, mask, x, y, kRed);
}

// A rectangle's frame while it is selected: its bounds (the corners grown by half the width of
// 4 plus 2) grown by the handle rings' ceil(6) + 1.
RECT frame_of(POINT a, POINT b) {
  return {std::min(a.x, b.x) - 4 - 7, std::min(a.y, b.y) - 4 - 7, std::max(a.x, b.x) + 6 + 7,
          std::max(a.y, b.y) + 6 + 7};
}

class Annotate : public ::testing::Test {
 protected:
  void SetUp() override {
    SetCursorPos(100, 100);
    auto pattern = start_pattern_window(box_, kPattern);
    ASSERT_TRUE(pattern) << pattern.error().text();
    pattern_ = std::move(*pattern);
    auto started = start_ready_program(fs::path(TESSIVO_PROGRAM), box_);
    ASSERT_TRUE(started) << started.error().text();
    program_ = std::move(started->process);
    main_ = started->main;
    overlay_ = started->overlay;
    send_key(VK_SNAPSHOT);
    ASSERT_TRUE(pump_until([&] { return IsWindowVisible(overlay_) != FALSE; }, 20s))
        << program_->error_output();
    ASSERT_TRUE(pump_until([&] { return GetForegroundWindow() == overlay_; }, 10s));
    drag({kSelection.left, kSelection.top}, {800, 450}, {kSelection.right, kSelection.bottom});
  }

  void TearDown() override {
    if (!program_) return;
    EXPECT_EQ(close_editor_program(*program_, main_, overlay_), std::optional<DWORD>(0))
        << program_->error_output();
  }

  ScreenImage when(const std::function<bool(const ScreenImage&)>& condition) {
    return screen_when(condition, kPaintWait);
  }
  ScreenImage when_pattern(const RECT& r, const RECT& except = {}) {
    return when([&](const ScreenImage& s) { return pattern_difference(s, r, except).empty(); });
  }

  Sandbox box_ = Sandbox::create();
  std::unique_ptr<Process> pattern_;
  std::unique_ptr<Process> program_;
  HWND main_ = nullptr;
  HWND overlay_ = nullptr;
};

TEST_F(Annotate, RectangleUndoRedoMoveDeleteArrowAndTheSelectionUnderThem) {
  // R and a drag: a red rectangle, selected, with white handles at its corners.
  send_key('R');
  drag({650, 350}, {700, 400}, {750, 450});
  const auto drawn = [](const ScreenImage& s) {
    return s.at(650, 400) == kRed && s.at(750, 400) == kRed && s.at(700, 350) == kRed &&
           s.at(700, 450) == kRed;
  };
  ScreenImage shot =
      when([&](const ScreenImage& s) { return drawn(s) && s.at(650, 350) == kWhite; });
  save_for_a_person(shot, "annotate_rectangle.png");
  EXPECT_TRUE(drawn(shot));
  for (const POINT corner : {POINT{650, 350}, POINT{750, 350}, POINT{750, 450}, POINT{650, 450}}) {
    EXPECT_EQ(shot.at(corner.x, corner.y), kWhite) << corner.x << "," << corner.y;
  }
  EXPECT_EQ(pattern_difference(shot, {660, 360, 740, 440}), "");  // not filled

  // Undo, redo by Ctrl+Y, undo, redo by Ctrl+Shift+Z.
  const RECT frame = frame_of({650, 350}, {750, 450});
  send_keys({VK_CONTROL, 'Z'});
  shot = when_pattern(frame);
  EXPECT_EQ(pattern_difference(shot, frame), "");
  send_keys({VK_CONTROL, 'Y'});
  shot = when(drawn);
  EXPECT_TRUE(drawn(shot));
  EXPECT_EQ(shot.at(650, 350), kRed);  // no longer selected: no handle
  send_keys({VK_CONTROL, 'Z'});
  shot = when_pattern(frame);
  EXPECT_EQ(pattern_difference(shot, frame), "");
  send_keys({VK_CONTROL, VK_SHIFT, 'Z'});
  shot = when(drawn);
  EXPECT_TRUE(drawn(shot));

  // With no tool, dragged by its left edge by (50, 30): while the button is down and after the
  // release, what it left shows the frozen picture exactly, handle rings and all.
  send_key('R');
  send_mouse({650, 400});
  send_mouse({650, 400}, MOUSEEVENTF_LEFTDOWN);
  send_mouse({660, 405});
  send_mouse({700, 430});
  const auto moved = [](const ScreenImage& s) {
    return s.at(700, 430) == kRed && s.at(800, 430) == kRed && s.at(700, 380) == kWhite;
  };
  const RECT moved_frame = frame_of({700, 380}, {800, 480});
  shot = when([&](const ScreenImage& s) {
    return moved(s) && pattern_difference(s, frame, moved_frame).empty();
  });
  save_for_a_person(shot, "annotate_dragged.png");
  EXPECT_TRUE(moved(shot));
  EXPECT_EQ(pattern_difference(shot, frame, moved_frame), "");
  send_mouse({700, 430}, MOUSEEVENTF_LEFTUP);
  shot = when([&](const ScreenImage& s) {
    return moved(s) && pattern_difference(s, frame, moved_frame).empty();
  });
  EXPECT_TRUE(moved(shot));
  EXPECT_EQ(pattern_difference(shot, frame, moved_frame), "");

  // Delete takes it away.
  send_key(VK_DELETE);
  shot = when_pattern(moved_frame);
  EXPECT_EQ(pattern_difference(shot, moved_frame), "");

  // An arrow has its head: wider than the shaft near the tip, nothing beyond it.
  send_key('A');
  drag({650, 550}, {700, 550}, {800, 550});
  const auto arrow = [](const ScreenImage& s) {
    return s.at(700, 550) == kRed && s.at(789, 555) == kRed && s.at(789, 545) == kRed;
  };
  shot = when(arrow);
  EXPECT_TRUE(arrow(shot));
  EXPECT_EQ(pattern_difference(shot, {700, 555, 760, 556}), "");  // the shaft is narrower
  EXPECT_EQ(pattern_difference(shot, {808, 540, 830, 560}), "");

  // A press outside the annotated selection neither selects anew nor ends the selection.
  drag({450, 250}, {500, 260}, {550, 280});
  shot = when([](const ScreenImage& s) { return s.at(789, 555) == kRed; });
  EXPECT_EQ(shot.at(500, 265), dimmed(pattern_colour(500, 265)));
  EXPECT_EQ(pattern_difference(shot, {605, 305, 640, 340}), "");

  // Moved by (50, -20), the selection leaves the arrow where it was on the screen.
  send_key('A');
  drag({900, 350}, {920, 340}, {950, 330});
  shot = when([](const ScreenImage& s) {
    return s.at(620, 450) == dimmed(pattern_colour(620, 450)) && s.at(789, 555) == kRed;
  });
  save_for_a_person(shot, "annotate_selection_moved.png");
  EXPECT_EQ(shot.at(620, 450), dimmed(pattern_colour(620, 450)));
  EXPECT_EQ(pattern_difference(shot, {1010, 300, 1040, 320}), "");  // now inside it
  EXPECT_TRUE(arrow(shot));
}

TEST_F(Annotate, TypedAndPastedLabels) {
  // N, a click and "hir": a label; the R of it chose no tool.
  send_key('N');
  click_at({650, 350});
  for (const WORD key : {'H', 'I', 'R'}) send_key(key);
  send_key(VK_RETURN);
  const auto hir = win::render_text_mask("hir", 20, 6, 3);
  ASSERT_TRUE(hir) << hir.error().text();
  const auto shows = [](const TextMask& mask, int x, int y) {
    return [&mask, x, y](const ScreenImage& s) {
      const auto [shown, full] = label_pixels(s, mask, x, y);
      return full > 20 && shown == full;
    };
  };
  ScreenImage shot = when(shows(*hir, 644, 344));
  save_for_a_person(shot, "annotate_label.png");
  EXPECT_TRUE(shows(*hir, 644, 344)(shot));
  // A drag with the Text tool opens a box and draws nothing.
  drag({700, 450}, {750, 480}, {800, 520});
  send_key(VK_ESCAPE);
  shot = when_pattern({690, 440, 810, 530});
  EXPECT_EQ(pattern_difference(shot, {690, 440, 810, 530}), "");
  ASSERT_TRUE(IsWindowVisible(overlay_));

  // Ctrl+V of two lines makes a label of two lines.
  ASSERT_TRUE(put_clipboard_text(L"one\r\ntwo"));
  click_at({650, 450});
  send_keys({VK_CONTROL, 'V'});
  send_key(VK_RETURN);
  const auto two = win::render_text_mask("one\ntwo", 20, 6, 7);
  ASSERT_TRUE(two) << two.error().text();
  shot = when(shows(*two, 644, 444));
  EXPECT_TRUE(shows(*two, 644, 444)(shot));
}

TEST_F(Annotate, TheMagicPencilTurnsAZigZagCircleIntoOneSmoothEllipse) {
  constexpr POINT c{800, 450};
  constexpr double r = 80;
  std::vector<POINT> points;
  for (int i = 0; i <= 70; ++i) {  // once round and a little past the start
    const double a = 2 * std::numbers::pi * i / 64;
    const double wobble = r + (i % 2 == 0 ? 4 : -4);
    points.push_back({LONG(std::lround(c.x + wobble * std::cos(a))),
                      LONG(std::lround(c.y + wobble * std::sin(a)))});
  }
  send_key('M');
  send_mouse(points.front());
  send_mouse(points.front(), MOUSEEVENTF_LEFTDOWN);
  for (std::size_t i = 1; i < points.size(); ++i) send_mouse(points[i]);
  send_mouse(points.back(), MOUSEEVENTF_LEFTUP);

  // Along 32 rays from the centre the fully red band lies at one radius: a zig-zag would put
  // it 4 px in and out.
  const auto band_centres = [&](const ScreenImage& s) {
    std::vector<double> centres;
    for (int k = 0; k < 32; ++k) {
      const double a = 2 * std::numbers::pi * (k + 0.25) / 32;
      std::optional<double> inner, outer;
      for (double rho = r - 14; rho <= r + 14; rho += 0.5) {
        const int x = int(std::floor(c.x + 0.5 + rho * std::cos(a)));
        const int y = int(std::floor(c.y + 0.5 + rho * std::sin(a)));
        if (s.at(x, y) != kRed) continue;
        if (!inner) inner = rho;
        outer = rho;
      }
      if (!inner) return std::vector<double>{};
      centres.push_back((*inner + *outer) / 2);
    }
    return centres;
  };
  const auto smooth = [&](const ScreenImage& s) {
    const std::vector<double> centres = band_centres(s);
    if (centres.size() != 32) return false;
    const auto [low, high] = std::minmax_element(centres.begin(), centres.end());
    return *high - *low <= 2.0;
  };
  const ScreenImage shot = when(smooth);
  save_for_a_person(shot, "annotate_magic.png");
  const std::vector<double> centres = band_centres(shot);
  ASSERT_EQ(centres.size(), 32u);
  const auto [low, high] = std::minmax_element(centres.begin(), centres.end());
  EXPECT_LE(*high - *low, 2.0);
  EXPECT_NEAR(*low, r, 3);
}

}  // namespace
}  // namespace tessivo::e2e
