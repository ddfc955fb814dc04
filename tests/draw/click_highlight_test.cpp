// The recorder's click highlights: the tracker fed frame by frame, what it asks to draw, and
// how a ring and a dot look.
#include "draw/click_highlight.h"

#include <gtest/gtest.h>

#include "draw_test_util.h"

namespace tessivo {
namespace {

TEST(ClickTrackerTest, ARingWidensAndFadesForHalfASecond) {
  ClickTracker t;
  t.update(0, 50, 40, true, true);
  t.update(0.25f, 50, 40, false, false);  // released by now
  auto h = click_highlights(t, 0.25f, 1.0f);
  ASSERT_EQ(h.size(), 2u);
  EXPECT_FALSE(h[0].ring);
  EXPECT_TRUE(h[1].ring);
  EXPECT_FLOAT_EQ(h[1].radius, 10 + 22 * 0.875f);  // 29.25
  EXPECT_FLOAT_EQ(h[1].alpha, 0.25f);
  EXPECT_FLOAT_EQ(h[1].x, 50);
  h = click_highlights(t, 0.25f, 2.0f);
  EXPECT_FLOAT_EQ(h[1].radius, 58.5f);
  t.update(0.5f, 50, 40, false, false);
  EXPECT_TRUE(t.clicks.empty());  // 0.5 s old: dropped
}

TEST(ClickTrackerTest, APressBetweenTwoFramesFadesFromHalfAlpha) {
  ClickTracker t;
  t.update(1, 10, 20, true, false);
  EXPECT_EQ(t.state, ClickTracker::Released);
  auto h = click_highlights(t, 1, 1.0f);
  ASSERT_EQ(h.size(), 2u);
  EXPECT_FALSE(h[0].ring);
  EXPECT_FLOAT_EQ(h[0].alpha, 0.5f);  // h = 0
  EXPECT_FLOAT_EQ(h[0].radius, 9.8f);
  EXPECT_FLOAT_EQ(h[1].radius, 10);
  EXPECT_FLOAT_EQ(h[1].alpha, 1);
  h = click_highlights(t, 1.1f, 1.0f);
  EXPECT_NEAR(h[0].alpha, 0.5f, 1e-5);  // grown (h = 1) but half faded: 0.5 x 1
  EXPECT_NEAR(h[0].radius, 14, 1e-5);
  t.update(1.2f, 10, 20, false, false);
  EXPECT_EQ(t.state, ClickTracker::Idle);
  h = click_highlights(t, 1.2f, 1.0f);
  ASSERT_EQ(h.size(), 1u);
  EXPECT_TRUE(h[0].ring);
}

TEST(ClickTrackerTest, AHeldButtonsDotGrowsAndFollowsThePointer) {
  ClickTracker t;
  t.update(0, 5, 5, true, true);
  EXPECT_NEAR(click_highlights(t, 0.03f, 1.0f)[0].radius, 14 * (0.7f + 0.3f * 0.5f), 1e-4);
  t.update(0.06f, 8, 9, false, true);
  auto h = click_highlights(t, 0.06f, 1.0f);
  EXPECT_NEAR(h[0].radius, 14, 1e-4);
  EXPECT_FLOAT_EQ(h[0].alpha, 1);
  EXPECT_FLOAT_EQ(h[0].x, 8);
  EXPECT_FLOAT_EQ(h[0].y, 9);
  t.update(0.4f, 9, 9, false, false);
  EXPECT_EQ(t.state, ClickTracker::Released);
  EXPECT_FLOAT_EQ(t.released_at, 0.4f);
  t.update(0.59f, 9, 9, false, false);
  EXPECT_EQ(t.state, ClickTracker::Released);
  t.update(0.6f, 9, 9, false, false);
  EXPECT_EQ(t.state, ClickTracker::Idle);  // 0.2 s after the release the dot is gone
  EXPECT_TRUE(click_highlights(t, 0.6f, 1.0f).empty());
}

TEST(ClickTrackerTest, AButtonFoundDownWithoutAPressCountsAsOne) {
  ClickTracker t;
  t.update(2, 30, 30, false, true);
  EXPECT_EQ(t.state, ClickTracker::Held);
  EXPECT_EQ(t.clicks.size(), 1u);
  EXPECT_FLOAT_EQ(t.pressed_at, 2);
  // Nothing happens to an idle tracker whose button stays up.
  ClickTracker idle;
  idle.update(0, 1, 1, false, false);
  EXPECT_EQ(idle.state, ClickTracker::Idle);
  EXPECT_TRUE(click_highlights(idle, 0, 1.0f).empty());
}

TEST(ClickHighlightTest, RingWhiteUnderTheAccentAndAFaintDot) {
  auto ring = test::make_pixmap(60, 60);
  draw_click_highlight(ring.view(), {30, 30, 20, 1, true}, 1.0f);
  const uint8_t* on = ring.pixel(30, 10);  // on the ring, top
  EXPECT_EQ(on[3], 255);
  EXPECT_EQ(on[0], 235);  // the accent's blue over the white
  EXPECT_EQ(test::alpha_at(ring, 30, 30), 0);
  const uint8_t* outer = ring.pixel(30, 8);  // the white reaches 2 px beyond the accent
  EXPECT_GT(outer[3], 100);
  EXPECT_GT(outer[2], 100);

  auto dot = test::make_pixmap(60, 60);
  draw_click_highlight(dot.view(), {30, 30, 10, 2.0f, false}, 1.0f);  // alpha clamped to 1
  EXPECT_EQ(test::alpha_at(dot, 30, 30), uint8_t(0.34 * 255));
  EXPECT_EQ(test::alpha_at(dot, 30, 45), 0);
}

}  // namespace
}  // namespace tessivo
