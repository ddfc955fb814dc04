// Where the browser windows go on the screen.
#include "browser/placement.h"

#include <gtest/gtest.h>

#include <vector>

namespace tessivo {
namespace {

TEST(BrowserWindowRect, WidthHeightAndCentre) {
  const struct {
    IntRect work;
    IntRect expected;
  } cases[] = {
      {{0, 0, 1366, 728}, {203, 44, 1163, 684}},         // 960 wide: more than 45%
      {{0, 0, 2560, 1400}, {704, 84, 1856, 1316}},       // 1152 = 45% of 2560
      {{0, 0, 800, 600}, {0, 36, 800, 564}},             // narrower than 960: the whole width
      {{-1920, 40, 0, 1080}, {-1440, 102, -480, 1017}},  // a monitor left of the primary
  };
  for (const auto& c : cases) {
    EXPECT_EQ(browser_window_rect(c.work), c.expected)
        << c.work.left << "," << c.work.top << " " << c.work.width() << "x" << c.work.height();
  }
}

// A selection in the left part of a 1920 x 1040 work area, where the right-hand place fits.
BesideSelection beside(float scale, Mode mode = Mode::chat) {
  BesideSelection p;
  p.selection = {100, 100, 300, 200};
  p.mode = mode;
  p.work_area = {0, 0, 1920, 1040};
  p.scale = scale;
  p.frame_left = -8;
  p.frame_bottom = 8;
  return p;
}

TEST(WindowBesideSelection, TheBoxWithItsResizeBorders) {
  // 600 x 760 right of the selection, 8 away; the borders: 7 left and right, 7 below.
  EXPECT_EQ(window_beside_selection(beside(1), {}), (IntRect{301, 100, 915, 867}));
  EXPECT_EQ(window_beside_selection(beside(1, Mode::images), {}), (IntRect{301, 100, 1035, 867}));
  // 1.5: 900 x 1140, cut to the work area's height less two gaps of 12.
  const IntRect big = window_beside_selection(beside(1.5f), {});
  EXPECT_EQ(big.top, 12);
  EXPECT_EQ(big.bottom - 7, 1040 - 12);
  EXPECT_EQ(big.right - big.left - 14, 900);
}

TEST(WindowBesideSelection, CascadesPastOtherWindowsAndStopsAtTheEdges) {
  const struct {
    float scale;
    int32_t step;
  } scales[] = {{1, 32}, {1.5f, 48}};
  for (const auto& s : scales) {
    BesideSelection place = beside(s.scale);
    place.work_area = {0, 0, 1920, 2000};  // tall enough for the cascade at both scales
    std::vector<ScreenPoint> corners;
    const IntRect first = window_beside_selection(place, corners);
    corners.push_back({first.left, first.top});
    const IntRect second = window_beside_selection(place, corners);
    EXPECT_EQ(second.left - first.left, s.step) << s.scale;
    EXPECT_EQ(second.top - first.top, s.step) << s.scale;
    corners.push_back({second.left, second.top});
    const IntRect third = window_beside_selection(place, corners);
    EXPECT_EQ(third.left - first.left, 2 * s.step) << s.scale;
    EXPECT_EQ(third.top - first.top, 2 * s.step) << s.scale;
    // Corners elsewhere change nothing.
    EXPECT_EQ(window_beside_selection(place, std::vector<ScreenPoint>{{0, 0}, {first.left, 5}}),
              first);
  }
}

TEST(WindowBesideSelection, AWindowThatWouldCrossTheEdgeStaysOnTheOthersCorner) {
  BesideSelection place = beside(1);
  place.work_area = {0, 0, 1920, 890};  // the box ends at 860: 32 more would pass 890
  const IntRect first = window_beside_selection(place, {});
  const std::vector<ScreenPoint> corners{{first.left, first.top}};
  EXPECT_EQ(window_beside_selection(place, corners), first);
  place.work_area = {0, 0, 930, 1040};  // the right edge this time (the box ends at 908)
  const IntRect right = window_beside_selection(place, {});
  EXPECT_EQ(window_beside_selection(place, std::vector<ScreenPoint>{{right.left, right.top}}),
            right);
}

}  // namespace
}  // namespace tessivo
