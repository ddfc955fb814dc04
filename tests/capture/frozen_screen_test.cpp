#include "capture/frozen_screen.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <vector>

namespace tessivo {
namespace {

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

// A 1920x1080 monitor at 96 dpi to the left of a 2560x1440 primary monitor at 144 dpi, whose
// top is 300 px lower: the virtual screen starts at (-1920, -300) and has a gap below the left
// monitor.
const VirtualScreen kDesk{-1920, -300, 1920 + 2560, 1440 + 300};

std::vector<Monitor> desk_monitors() {
  return {monitor_in_image({-1920, -300, 0, 780}, kDesk, 96),
          monitor_in_image({0, 0, 2560, 1440}, kDesk, 144)};
}

TEST(MonitorInImage, MovesByTheOriginAndScalesByTheDpi) {
  EXPECT_EQ(desk_monitors(),
            (std::vector<Monitor>{{0, 0, 1920, 1080, 1.0f}, {1920, 300, 4480, 1740, 1.5f}}));
  EXPECT_EQ(monitor_in_image({0, 0, 100, 100}, {}, 120).scale, 1.25f);
  EXPECT_EQ(monitor_in_image({0, 0, 100, 100}, {}, 192).scale, 2.0f);
  // Saturated rather than wrapped.
  EXPECT_EQ(monitor_in_image({kMin, 0, kMax, 1}, {100, 0, 1, 1}, 96).left, kMin);
  EXPECT_EQ(monitor_in_image({kMin, 0, kMax, 1}, {-100, 0, 1, 1}, 96).right, kMax);
}

TEST(MonitorAt, FindsTheMonitorHoldingThePointElseTheFirst) {
  const auto monitors = desk_monitors();
  struct Case {
    int32_t x, y;
    std::size_t expected;
  };
  const Case cases[] = {
      {0, 0, 0},       {1919, 1079, 0},  // the left monitor's last pixel
      {1920, 300, 1},  {4479, 1739, 1},  // the primary's corners
      {1920, 299, 0},                    // above the primary: no monitor, the first
      {100, 1500, 0},                    // the gap below the left monitor
      {4480, 1000, 0}, {-1, -1, 0},      // beyond every edge
      {kMax, kMin, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(monitor_at(monitors, c.x, c.y), monitors[c.expected]) << c.x << ", " << c.y;
  }
  // Earlier in the list wins where monitors overlap (mirrored displays).
  const std::vector<Monitor> mirrored{{0, 0, 100, 100, 2.0f}, {0, 0, 100, 100, 1.0f}};
  EXPECT_EQ(monitor_at(mirrored, 50, 50).scale, 2.0f);
  EXPECT_EQ(monitor_at({}, 0, 0), (Monitor{0, 0, 0, 0, 1.0f}));
}

TEST(MonitorsOrWhole, StandsInOneMonitorOfTheVirtualScreenWhenNoneIsListed) {
  EXPECT_EQ(monitors_or_whole({}, kDesk), (std::vector<Monitor>{{0, 0, 4480, 1740, 1.0f}}));
  EXPECT_EQ(monitors_or_whole(desk_monitors(), kDesk), desk_monitors());
  FrozenScreen frozen;
  frozen.monitors = monitors_or_whole({}, kDesk);
  EXPECT_EQ(frozen.monitor_at(4000, 1700), frozen.monitors[0]);
}

TEST(WindowRectInScreen, ShiftsClipsAndDropsSlivers) {
  struct Case {
    const char* name;
    IntRect screen_rect;
    std::optional<IntRect> expected;
  };
  const Case cases[] = {
      {"inside, shifted by the negative origin",
       {-1910, -290, -1700, -100},
       IntRect{10, 10, 220, 200}},
      {"hanging off the left and top", {-2000, -400, -1800, -200}, IntRect{0, 0, 120, 100}},
      {"hanging off the right and bottom",
       {2500, 1400, 2700, 1600},
       IntRect{4420, 1700, 4480, 1740}},
      {"exactly 8 x 8 after clipping", {2552, 1432, 2600, 1500}, IntRect{4472, 1732, 4480, 1740}},
      {"7 px wide after clipping", {2553, 0, 2600, 500}, std::nullopt},
      {"7 px tall after clipping", {0, -307, 500, -293}, std::nullopt},
      {"7 x 100 of its own", {0, 0, 7, 100}, std::nullopt},
      {"100 x 7 of its own", {0, 0, 100, 7}, std::nullopt},
      {"8 x 8 of its own", {0, 0, 8, 8}, IntRect{1920, 300, 1928, 308}},
      {"entirely right of the screen", {2600, 0, 2800, 100}, std::nullopt},
      {"entirely above the screen", {0, -900, 100, -400}, std::nullopt},
      {"inverted", {100, 100, 0, 0}, std::nullopt},
      {"as large as can be", {kMin, kMin, kMax, kMax}, IntRect{0, 0, 4480, 1740}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(window_rect_in_screen(c.screen_rect, kDesk), c.expected) << c.name;
  }
}

TEST(FrozenScreen, WindowAtTakesTheHighestWindowThatHoldsThePoint) {
  FrozenScreen frozen;
  frozen.windows = {{100, 100, 200, 200}, {0, 0, 1000, 1000}, {150, 150, 300, 300}};
  EXPECT_EQ(frozen.window_at(150, 150), frozen.windows[0]);
  EXPECT_EQ(frozen.window_at(199, 199), frozen.windows[0]);
  EXPECT_EQ(frozen.window_at(200, 200), frozen.windows[1]);  // right and bottom exclusive
  EXPECT_EQ(frozen.window_at(1000, 10), std::nullopt);
  EXPECT_EQ(FrozenScreen{}.window_at(0, 0), std::nullopt);
}

TEST(FrozenScreen, ScreenCoordinatesAroundANegativeOrigin) {
  FrozenScreen frozen;
  frozen.image.width = 4480;  // the size alone: no pixels needed
  frozen.image.height = 1740;
  frozen.origin_x = -1920;
  frozen.origin_y = -300;
  EXPECT_EQ(frozen.from_screen(-1910, -290), (IntPoint{10, 10}));
  EXPECT_EQ(frozen.from_screen(0, 0), (IntPoint{1920, 300}));
  EXPECT_EQ(frozen.from_screen(kMax, kMin), (IntPoint{kMax, kMin + 300}));
  EXPECT_EQ(frozen.screen_rect(), (IntRect{-1920, -300, 2560, 1440}));
}

}  // namespace
}  // namespace tessivo
