#include "page_window/placement.h"

#include <gtest/gtest.h>

namespace tessivo {
namespace {

TEST(PageWindowPlacement, ScaledCappedAndCentred) {
  struct Case {
    const char* name;
    IntRect work;
    WindowSize size;
    uint32_t dpi;
    IntRect expected;
  };
  const Case cases[] = {
      {"settings at 96 dpi", {0, 0, 1920, 1040}, kSettingsWindowSize, 96, {500, 200, 1420, 840}},
      {"odd room truncates the halves",
       {0, 0, 1921, 1041},
       kSettingsWindowSize,
       96,
       {500, 200, 1420, 840}},
      {"144 dpi", {0, 0, 2880, 1560}, kSettingsWindowSize, 144, {750, 300, 2130, 1260}},
      {"120 dpi truncates the size", {0, 0, 1920, 1040}, {917, 641}, 120, {387, 119, 1533, 920}},
      {"work area smaller than the window",
       {0, 0, 800, 600},
       kGuideWindowSize,
       96,
       {0, 0, 800, 600}},
      {"narrow only", {0, 0, 700, 1040}, kKeysWindowSize, 96, {0, 220, 700, 820}},
      {"monitor left of and above the primary",
       {-1920, -1080, 0, -40},
       kLanguagesWindowSize,
       96,
       {-1340, -880, -580, -240}},
      {"negative and small",
       {-1000, -500, -200, 0},
       kSettingsWindowSize,
       144,
       {-1000, -500, -200, 0}},
      {"work area of no size", {100, 100, 100, 50}, kSettingsWindowSize, 96, {100, 100, 100, 100}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(page_window_placement(c.work, c.size, c.dpi), c.expected) << c.name;
  }
}

TEST(PageWindowPlacement, MinimumTrackSize) {
  const std::pair<uint32_t, WindowSize> cases[] = {
      {96, {680, 460}},  {0, {680, 460}},    {72, {680, 460}},   {97, {687, 464}},
      {120, {850, 575}}, {144, {1020, 690}}, {192, {1360, 920}},
  };
  for (const auto& [dpi, expected] : cases) {
    EXPECT_EQ(minimum_track_size(kSettingsMinimumSize, dpi), expected) << dpi;
  }
}

}  // namespace
}  // namespace tessivo
