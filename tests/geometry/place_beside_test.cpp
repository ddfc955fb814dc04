#include "geometry/place_beside.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tessivo {
namespace {

constexpr IntRect kMonitor{0, 0, 1920, 1080};

TEST(PlaceBeside, Cases) {
  const struct {
    const char* name;
    IntRect anchor;
    int32_t width, height;
    float scale;
    IntRect bounds, expected;
  } cases[] = {
      {"right of the anchor, same top",
       {100, 100, 500, 400},
       300,
       200,
       1,
       kMonitor,
       {508, 100, 808, 300}},
      {"gap 12 at scale 1.5", {100, 100, 500, 400}, 300, 200, 1.5f, kMonitor, {512, 100, 812, 300}},
      {"anchor at the right edge: left",
       {1500, 100, 1920, 400},
       300,
       200,
       1,
       kMonitor,
       {1192, 100, 1492, 300}},
      {"top moved up by what passes the bottom",
       {1500, 900, 1920, 1000},
       300,
       200,
       1,
       kMonitor,
       {1192, 872, 1492, 1072}},
      {"top moved down to the inner area",
       {1500, -50, 1920, 100},
       300,
       200,
       1,
       kMonitor,
       {1192, 8, 1492, 208}},
      {"no room on the sides: below",
       {0, 100, 1920, 400},
       300,
       200,
       1,
       kMonitor,
       {8, 408, 308, 608}},
      {"below keeps the anchor's left",
       {200, 100, 1920, 400},
       300,
       200,
       1,
       kMonitor,
       {200, 408, 500, 608}},
      {"below: the left moved back by what passes the right",
       {1800, 100, 1920, 400},
       150,
       600,
       1,
       {1700, 0, 1920, 1080},
       {1762, 408, 1912, 1008}},
      {"only above is left", {0, 700, 1920, 1000}, 300, 200, 1, kMonitor, {8, 492, 308, 692}},
      {"anchor fills the monitor: right place clamped in",
       kMonitor,
       300,
       200,
       1,
       kMonitor,
       {1612, 8, 1912, 208}},
      {"box wider and taller than the area: left and top edges win",
       kMonitor,
       3000,
       2000,
       1,
       kMonitor,
       {8, 8, 3008, 2008}},
      {"NaN scale: no gap",
       {100, 100, 500, 400},
       300,
       200,
       std::nanf(""),
       kMonitor,
       {500, 100, 800, 300}},
      {"half away from zero: 8 x 1.0625 = 8.5 gives 9",
       {100, 100, 500, 400},
       300,
       200,
       1.0625f,
       kMonitor,
       {509, 100, 809, 300}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(place_beside(c.anchor, c.width, c.height, c.scale, c.bounds), c.expected) << c.name;
  }
}

TEST(PlaceBeside, CoordinatesNearTheEndsStayInRange) {
  constexpr int32_t low = -(1 << 30), high = (1 << 30) - 1;
  constexpr int32_t i32_max = std::numeric_limits<int32_t>::max();
  constexpr int32_t i32_min = std::numeric_limits<int32_t>::min();
  const struct {
    IntRect anchor;
    int32_t width, height;
    float scale;
    IntRect bounds;
  } cases[] = {
      {{high - 10, high - 10, high, high}, 500, 500, 1, {low, low, high, high}},
      {{low, low, low + 10, low + 10}, 500, 500, 1, {low, low, high, high}},
      {{i32_min, i32_min, i32_max, i32_max},
       i32_max,
       i32_max,
       1,
       {i32_min, i32_min, i32_max, i32_max}},
      {{0, 0, 10, 10}, 100, 100, 1e30f, kMonitor},
      {{0, 0, 10, 10}, 100, 100, -1e30f, kMonitor},
      {{0, 0, 10, 10},
       i32_max,
       i32_max,
       std::numeric_limits<float>::infinity(),
       {i32_max, i32_max, i32_min, i32_min}},
      {{i32_max, i32_min, i32_min, i32_max}, -5, -5, 2, {low, low, high, high}},
  };
  for (const auto& c : cases) {
    const IntRect r = place_beside(c.anchor, c.width, c.height, c.scale, c.bounds);
    for (int32_t v : {r.left, r.top, r.right, r.bottom}) {
      EXPECT_GE(v, low);
      EXPECT_LE(v, high);
    }
    EXPECT_LE(r.left, r.right);
    EXPECT_LE(r.top, r.bottom);
  }
  // Near the top end the box still goes right of the anchor when there is room.
  EXPECT_EQ(place_beside({high - 1000, 0, high - 600, 100}, 300, 100, 1, {0, 0, high, 1000}),
            (IntRect{high - 592, 8, high - 292, 108}));
}

}  // namespace
}  // namespace tessivo
