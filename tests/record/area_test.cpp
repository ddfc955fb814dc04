#include "record/area.h"

#include <gtest/gtest.h>

namespace tessivo {
namespace {

TEST(RecordingArea, SizesAreEvenAtLeast32AndAtMost4096By2304) {
  const struct {
    IntRect selection;
    IntRect region;
    uint32_t width, height;
  } cases[] = {
      // Small ones grow from their top-left corner; odd sides lose a pixel.
      {{100, 200, 110, 210}, {100, 200, 132, 232}, 32, 32},
      {{0, 0, 31, 33}, {0, 0, 32, 32}, 32, 32},
      {{10, 20, 111, 77}, {10, 20, 110, 76}, 100, 56},
      {{-500, -300, -100, 0}, {-500, -300, -100, 0}, 400, 300},
      // Larger ones keep the region and are scaled down with the aspect kept.
      {{0, 0, 5120, 1440}, {0, 0, 5120, 1440}, 4096, 1152},
      {{0, 0, 3840, 2400}, {0, 0, 3840, 2400}, 3686, 2304},
      // In 32-bit floats 4097 x (4096 / 4097) is 4096.
      {{0, 0, 4097, 100}, {0, 0, 4097, 100}, 4096, 98},
      {{0, 0, 4096, 2304}, {0, 0, 4096, 2304}, 4096, 2304},
      // A very thin tall one: the scaled width falls below 3 and becomes 2.
      {{0, 0, 40, 100000}, {0, 0, 40, 100000}, 2, 2304},
  };
  for (const auto& c : cases) {
    const RecordingArea area = recording_area(c.selection);
    EXPECT_EQ(area.region, c.region) << c.selection.width() << "x" << c.selection.height();
    EXPECT_EQ(area.video_width, c.width) << c.selection.width() << "x" << c.selection.height();
    EXPECT_EQ(area.video_height, c.height) << c.selection.width() << "x" << c.selection.height();
    EXPECT_EQ(area.scaled(), c.selection.width() > 4096 || c.selection.height() > 2304);
  }
}

TEST(RecordingArea, TheRingIsTwoPixelsTimesTheScale) {
  const struct {
    float scale;
    int32_t width;
  } cases[] = {{1.0f, 2}, {1.25f, 3}, {1.5f, 3}, {1.75f, 4}, {2.0f, 4}, {0.2f, 1}};
  for (const auto& c : cases) EXPECT_EQ(frame_ring_width(c.scale), c.width) << c.scale;
}

}  // namespace
}  // namespace tessivo
