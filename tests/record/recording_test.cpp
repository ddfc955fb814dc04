#include "record/recording.h"

#include <gtest/gtest.h>

namespace tessivo {
namespace {

TEST(RecordingEvent, OnlyItsOwnSessionIsEnded) {
  const auto mine = std::make_shared<RecordingShared>(false);
  const auto other = std::make_shared<RecordingShared>(false);
  RecordingEvent event;
  event.shared = mine;
  EXPECT_TRUE(event_ends_session(event, mine.get()));
  EXPECT_FALSE(event_ends_session(event, other.get()));
  EXPECT_FALSE(event_ends_session(event, nullptr));
}

TEST(RecordingEvent, TheNoticesOfEachOutcome) {
  using Notices = std::vector<RecordingNotice>;
  const struct {
    const char* name;
    std::optional<std::string> sound_problem;
    CaptureOutcome result;
    Notices notices;
  } cases[] = {
      {"recorded", {}, Recording{}, {}},
      {"recorded without its voice",
       "The disk is full. (os error 112)",
       Recording{},
       {{"The microphone isn't available", "The disk is full. (os error 112)"}}},
      {"failed",
       {},
       CaptureFailed{"The parameter is incorrect. (0x80070057)"},
       {{"The recording stopped", "The parameter is incorrect. (0x80070057)"}}},
      {"nothing recorded", {}, NothingRecorded{}, {}},
  };
  for (const auto& c : cases) {
    RecordingEvent event{c.sound_problem, c.result, nullptr};
    EXPECT_EQ(recording_event_notices(event), c.notices) << c.name;
  }
}

TEST(RecordingClock, ElapsedLeavesPausesOutAndNeverGoesBelowZero) {
  using namespace std::chrono_literals;
  const auto at = [](Duration d) { return Instant(d); };
  RecordingClock clock;
  EXPECT_EQ(clock.elapsed(at(5s)), 0s);
  clock.started = at(3s);
  EXPECT_EQ(clock.elapsed(at(5s)), 2s);
  EXPECT_EQ(clock.elapsed(at(1s)), 0s);
  clock.paused_at = at(6s);
  clock.paused_total = 500ms;
  EXPECT_EQ(clock.elapsed(at(60s)), 2500ms);
  EXPECT_FALSE(clock.running());

  RecordingShared shared(false);
  EXPECT_FALSE(shared.pause(at(1s)));  // not begun
  shared.start(at(3s));
  shared.start(at(4s));  // once
  EXPECT_EQ(shared.clock().started, at(3s));
  EXPECT_FALSE(shared.resume(at(4s)));
  EXPECT_TRUE(shared.pause(at(5s)));
  EXPECT_FALSE(shared.pause(at(6s)));
  EXPECT_TRUE(shared.resume(at(15s)));
  EXPECT_EQ(shared.clock().elapsed(at(20s)), 7s);
}

}  // namespace
}  // namespace tessivo
