#include "record/grab_loop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fake_clock.h"

namespace tessivo {
namespace {

using namespace std::chrono_literals;
using test::at;

// The schedule on a fake clock: each grab takes `grab_cost` of it (or the stalls' cost), the
// frames' times are kept, and failures come where the test puts them.
struct Schedule {
  Schedule() {
    ports.now = [this] { return clock.now(); };
    ports.sleep = [this](Duration d) { clock.advance(d); };
    ports.forget_presses = [this] { forgot_at = clock.now(); };
    ports.grab = [this]() -> Result<void> {
      const std::size_t n = grabs++;
      clock.advance(n < stalls.size() ? stalls[n] : grab_cost);
      if (fail_grab_at && n >= *fail_grab_at) return fail("The screen went away.");
      return {};
    };
    ports.draw_marks = [this](Duration d) { marked.push_back(d); };
    ports.write_frame = [this](int64_t time) -> Result<void> {
      if (fail_write_at && times.size() >= *fail_write_at) return fail("The disk is full.");
      times.push_back(time);
      return {};
    };
    ports.finish = [this]() -> Result<void> {
      ++finished;
      if (fail_finish) return fail("The file didn't close.");
      return {};
    };
  }
  // Recording begins at 3 s (the countdown) and stops at `stop`.
  CaptureOutcome run(Duration stop) {
    clock.when(3s, [this] { shared.start(clock.now()); });
    clock.when(stop, [this] { shared.stop = true; });
    return run_grab_schedule(shared, target, ports);
  }
  // Frames whose times lie in [from, to) seconds of recorded time.
  std::size_t frames_between(double from, double to) const {
    std::size_t n = 0;
    for (const int64_t t : times) n += t >= from * 1e7 && t < to * 1e7;
    return n;
  }

  test::FakeClock clock;
  RecordingShared shared{false};
  GrabTarget target{"C:\\r\\recording.mp4", "GDI", 640, 480};
  GrabLoopPorts ports;
  Duration grab_cost = 5ms;
  std::vector<Duration> stalls;
  std::optional<std::size_t> fail_grab_at, fail_write_at;
  bool fail_finish = false;
  std::size_t grabs = 0, finished = 0;
  std::vector<int64_t> times;
  std::vector<Duration> marked;
  std::optional<Instant> forgot_at;
};

TEST(GrabSchedule, ThirtyFramesASecondTimedByTheRecordedClock) {
  Schedule s;
  const CaptureOutcome outcome = s.run(13s);
  const auto* recording = std::get_if<Recording>(&outcome);
  ASSERT_TRUE(recording);
  EXPECT_NEAR(double(recording->frames), 300, 2);
  EXPECT_NEAR(recording->seconds, 10, 0.05);
  EXPECT_EQ(recording->frames, s.times.size());
  EXPECT_EQ(*recording, (Recording{"C:\\r\\recording.mp4", std::nullopt, "GDI", recording->seconds,
                                   recording->frames, 640, 480}));
  EXPECT_EQ(s.times.front(), 0);  // the first frame at once
  for (std::size_t i = 1; i < s.times.size(); ++i) {
    EXPECT_NEAR(double(s.times[i] - s.times[i - 1]), 333'333, 1) << i;
  }
  EXPECT_EQ(s.marked.size(), s.times.size());
  EXPECT_EQ(s.shared.recorded_ms, uint64_t(s.times.back() / 10'000));
  EXPECT_GE(*s.forgot_at, at(3s));
  EXPECT_EQ(s.finished, 1u);
}

TEST(GrabSchedule, ASlowGrabGivesFewerFramesAtTheirTrueTimes) {
  Schedule s;
  s.grab_cost = 50ms;
  const CaptureOutcome outcome = s.run(13s);
  const auto* recording = std::get_if<Recording>(&outcome);
  ASSERT_TRUE(recording);
  EXPECT_NEAR(double(recording->frames) / recording->seconds, 20, 0.5);
  for (std::size_t i = 1; i < s.times.size(); ++i) {
    EXPECT_NEAR(double(s.times[i] - s.times[i - 1]), 500'000, 1) << i;
  }
}

TEST(GrabSchedule, NoBurstOfCatchUpFramesAfterAStall) {
  Schedule s;
  s.stalls.assign(30, 5ms);
  s.stalls.push_back(700ms);  // the 31st grab stalls
  (void)s.run(6s);
  ASSERT_GT(s.times.size(), 40u);
  // The frame after the stall comes at once, and the schedule goes on from there: the 0.7 s
  // lost are not made up by about 21 frames in a row.
  EXPECT_GE(s.times[31] - s.times[30], 7'000'000);
  const double after = double(s.times[31]) / 1e7;
  EXPECT_LE(s.frames_between(after, after + 1), 31u);
  for (std::size_t i = 34; i < s.times.size(); ++i) {
    EXPECT_NEAR(double(s.times[i] - s.times[i - 1]), 333'333, 1) << i;
  }
}

TEST(GrabSchedule, APauseLeavesNoGapAndResumeFilmsAtOnce) {
  Schedule s;
  // 20 s of recording around a 10 s pause: pause at 10 s of recorded time, resume 10 s later.
  s.clock.when(13s, [&] { s.shared.pause(s.clock.now()); });
  s.clock.when(23s, [&] { s.shared.resume(s.clock.now()); });
  const CaptureOutcome outcome = s.run(33s);
  const auto* recording = std::get_if<Recording>(&outcome);
  ASSERT_TRUE(recording);
  EXPECT_NEAR(recording->seconds, 20, 0.05);
  EXPECT_NEAR(double(recording->frames), 600, 3);
  // No frozen stretch: the frames keep their pace through the resume.
  for (std::size_t i = 1; i < s.times.size(); ++i) {
    EXPECT_LT(s.times[i] - s.times[i - 1], 400'000) << i;
  }
  EXPECT_NEAR(double(s.frames_between(9.9, 10.1)), 6, 1);
}

TEST(GrabSchedule, TheEndsOfACapture) {
  const struct {
    const char* name;
    Duration stop;
    std::optional<std::size_t> fail_grab_at, fail_write_at;
    bool fail_finish;
    CaptureOutcome expected;  // for a recording only its kind counts
    std::size_t finishes;
  } cases[] = {
      {"stopped in the countdown", 2s, {}, {}, false, NothingRecorded{}, 0},
      {"a grab fails before the first frame",
       5s,
       0,
       {},
       false,
       CaptureFailed{"The screen went away."},
       1},
      {"a write fails before the first frame",
       5s,
       {},
       0,
       false,
       CaptureFailed{"The disk is full."},
       1},
      {"a grab fails later: the recording ends early", 5s, 10, {}, false, Recording{}, 1},
      {"a write fails later", 5s, {}, 10, false, Recording{}, 1},
      {"finishing fails", 5s, {}, {}, true, CaptureFailed{"The file didn't close."}, 1},
      {"finishing fails after a failure before the first frame",
       5s,
       0,
       {},
       true,
       CaptureFailed{"The screen went away."},
       1},
      {"finishing fails after a failure later",
       5s,
       10,
       {},
       true,
       CaptureFailed{"The file didn't close."},
       1},
  };
  for (const auto& c : cases) {
    Schedule s;
    s.fail_grab_at = c.fail_grab_at;
    s.fail_write_at = c.fail_write_at;
    s.fail_finish = c.fail_finish;
    const CaptureOutcome outcome = s.run(c.stop);
    ASSERT_EQ(outcome.index(), c.expected.index()) << c.name;
    if (const auto* r = std::get_if<Recording>(&outcome)) {
      EXPECT_EQ(r->frames, 10u) << c.name;
    } else {
      EXPECT_EQ(outcome, c.expected) << c.name;
    }
    EXPECT_EQ(s.finished, c.finishes) << c.name;
  }
}

TEST(GrabSchedule, StoppedWhilePausedBeforeAnyFrameRecordsNothing) {
  Schedule s;
  s.clock.when(3s, [&] { s.shared.start(s.clock.now()); });
  s.clock.when(3s, [&] { s.shared.pause(s.clock.now()); });
  s.clock.when(5s, [&] { s.shared.stop = true; });
  const CaptureOutcome outcome = run_grab_schedule(s.shared, s.target, s.ports);
  EXPECT_TRUE(std::holds_alternative<NothingRecorded>(outcome));
  EXPECT_TRUE(s.times.empty());
}

}  // namespace
}  // namespace tessivo
