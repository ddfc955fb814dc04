#include "geometry/scale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tessivo {
namespace {

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

TEST(Scaled, SizesAtCommonScales) {
  struct Case {
    float size;
    float scale;
    int32_t expected;
  };
  const Case cases[] = {
      {6, 1.0f, 6},    {6, 1.25f, 8},   {6, 1.5f, 9},      {6, 2.0f, 12},   // 7.5 rounds up
      {32, 1.25f, 40}, {4, 1.25f, 5},   {8, 1.25f, 10},    {9, 1.25f, 11},  // 11.25 down
      {26, 1.25f, 33}, {12, 1.25f, 15}, {3, 1.25f, 4},     {6, 1.75f, 11},  // 32.5 and 10.5 up
      {0.5f, 1.0f, 1}, {2.5f, 1.0f, 3}, {-2.5f, 1.0f, -3}, {-0.4f, 1.0f, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(scaled(c.size, c.scale), c.expected) << c.size << " x " << c.scale;
  }
}

TEST(RoundSaturated, SaturatesAndTurnsNanIntoZero) {
  struct Case {
    float value;
    int32_t expected;
  };
  const Case cases[] = {
      {std::numeric_limits<float>::quiet_NaN(), 0},
      {-std::numeric_limits<float>::quiet_NaN(), 0},
      {std::numeric_limits<float>::infinity(), kMax},
      {-std::numeric_limits<float>::infinity(), kMin},
      {3e9f, kMax},
      {-3e9f, kMin},
      {2147483648.0f, kMax},        // 2^31, one past the largest i32
      {-2147483648.0f, kMin},       // exactly the smallest i32
      {2147483520.0f, 2147483520},  // the largest float below 2^31
      {-2147483520.0f, -2147483520},
      {1e38f, kMax},
  };
  for (const Case& c : cases) EXPECT_EQ(round_saturated(c.value), c.expected) << c.value;
  EXPECT_EQ(scaled(6, std::numeric_limits<float>::quiet_NaN()), 0);
  EXPECT_EQ(scaled(1e30f, 1e30f), kMax);  // the product overflows to infinity
}

TEST(Half, RoundsTowardZero) {
  EXPECT_EQ(half(scaled(8, 1.25f)), 5);
  EXPECT_EQ(half(11), 5);
  EXPECT_EQ(half(-11), -5);
  EXPECT_EQ(half(1), 0);
}

}  // namespace
}  // namespace tessivo
