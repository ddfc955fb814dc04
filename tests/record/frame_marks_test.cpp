#include "record/frame_marks.h"

#include <gtest/gtest.h>

#include <vector>

namespace tessivo {
namespace {

TEST(FrameMarks, ScreenPointsMapOntoTheVideo) {
  const struct {
    IntPoint point;
    IntRect region;
    uint32_t width, height;
    VideoPoint expected;
  } cases[] = {
      {{100, 200}, {100, 200, 740, 680}, 640, 480, {0, 0}},
      {{420, 440}, {100, 200, 740, 680}, 640, 480, {320, 240}},
      {{50, 150}, {100, 200, 740, 680}, 640, 480, {-50, -50}},  // outside: off the frame
      {{2560, 720}, {0, 0, 5120, 1440}, 4096, 1152, {2048, 576}},
      {{-1000, 10}, {-1920, 0, 0, 1080}, 1920, 1080, {920, 10}},
      {{5, 5}, {5, 5, 6, 6}, 2, 2, {0, 0}},  // a side below 2 counts as 1
  };
  for (const auto& c : cases) {
    EXPECT_EQ(screen_to_video(c.point, c.region, c.width, c.height), c.expected)
        << c.point.x << "," << c.point.y;
  }
  EXPECT_FLOAT_EQ(mark_scale(4096, 1.5f, {0, 0, 5120, 1440}), 1.2f);
  EXPECT_FLOAT_EQ(mark_scale(640, 1.25f, {0, 0, 640, 480}), 1.25f);
}

TEST(FrameMarks, PressesOverThePanelAreNotMarked) {
  const IntRect panel{800, 500, 948, 540};
  constexpr int16_t kDown = int16_t(0x8000), kPressed = 1, kBoth = int16_t(0x8001);
  const struct {
    IntPoint cursor;
    int16_t left, right;
    MousePresses expected;
  } cases[] = {
      {{100, 100}, 0, 0, {false, false}},
      {{100, 100}, kPressed, 0, {true, false}},
      {{100, 100}, kBoth, 0, {true, true}},
      {{100, 100}, 0, kDown, {false, true}},
      {{800, 500}, kBoth, kBoth, {false, false}},  // the panel's corner
      {{947, 539}, kPressed, 0, {false, false}},
      {{948, 539}, kPressed, 0, {true, false}},  // just right of it
  };
  for (const auto& c : cases) {
    EXPECT_EQ(mouse_presses(c.cursor, panel, c.left, c.right), c.expected)
        << c.cursor.x << "," << c.cursor.y << " " << c.left << " " << c.right;
  }
}

// A frame as the screen leaves it: colour, and a fourth byte of 0.
std::vector<uint8_t> grey_frame(int width, int height) {
  std::vector<uint8_t> bytes(std::size_t(width) * height * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 4) bytes[i] = bytes[i + 1] = bytes[i + 2] = 80;
  return bytes;
}

TEST(FrameMarks, AClickRingIsDrawnOpaqueOntoTheFrameAndFades) {
  constexpr int kSide = 200;
  std::vector<uint8_t> bytes = grey_frame(kSide, kSide);
  auto frame = PixmapView::borrow(bytes.data(), kSide, kSide, kSide * 4);
  ASSERT_TRUE(frame);
  ClickTracker tracker;
  draw_frame_marks(*frame, tracker, 1.0f, {100, 100}, {true, false}, 1);
  // The ring at radius 10 crosses (110, 100): changed and opaque; far pixels untouched.
  const uint8_t* on_ring = frame->pixel(110, 100);
  EXPECT_NE(on_ring[0], 80);
  EXPECT_EQ(on_ring[3], 255);
  const uint8_t* far = frame->pixel(10, 10);
  EXPECT_EQ(far[0], 80);
  EXPECT_EQ(far[3], 0);
  // Every pixel the marks changed is opaque: a blend over alpha 0 would have shown as dark.
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      const uint8_t* p = frame->pixel(x, y);
      if (p[0] != 80 || p[1] != 80 || p[2] != 80) {
        ASSERT_EQ(p[3], 255) << x << "," << y;
      }
    }
  }
  // Half a second later the ring is gone.
  bytes = grey_frame(kSide, kSide);
  draw_frame_marks(*frame, tracker, 1.6f, {100, 100}, {false, false}, 1);
  EXPECT_EQ(bytes, grey_frame(kSide, kSide));
  EXPECT_TRUE(tracker.clicks.empty());
}

TEST(FrameMarks, MarksAtTheFramesEdgeStayInside) {
  std::vector<uint8_t> bytes = grey_frame(40, 30);
  auto frame = PixmapView::borrow(bytes.data(), 40, 30, 160);
  ASSERT_TRUE(frame);
  ClickTracker tracker;
  for (const VideoPoint at : {VideoPoint{0, 0}, VideoPoint{39, 29}, VideoPoint{-30, 200}}) {
    draw_frame_marks(*frame, tracker, 1.0f, at, {true, true}, 2);
  }
  EXPECT_EQ(bytes.size(), 40u * 30 * 4);
}

}  // namespace
}  // namespace tessivo
