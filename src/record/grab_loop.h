#pragma once
// The capture's schedule: wait for the countdown to end, then one frame at a time at most 30 a
// second, each timed by the recorded time, none during a pause, the first after Resume at
// once, and no burst of catch-up frames after a late one; at the end the file is finished and
// the outcome told.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "base/error.h"
#include "record/clock.h"
#include "record/recording.h"

namespace tessivo {

inline constexpr Duration kFrameInterval{33'333'333};

// What the schedule drives; each is called on the recording thread.
struct GrabLoopPorts {
  std::function<Instant()> now;
  std::function<void(Duration)> sleep;
  // Forgets the mouse presses made before the recording began.
  std::function<void()> forget_presses;
  // The screen into the frame; a failure ends the capture.
  std::function<Result<void>()> grab;
  // The click marks and the cursor onto the frame, at that recorded time.
  std::function<void(Duration recorded)> draw_marks;
  // The frame into the file at that time, in 100 ns units.
  std::function<Result<void>(int64_t time)> write_frame;
  std::function<Result<void>()> finish;
};

struct GrabTarget {
  std::filesystem::path video_path;
  std::string method;  // fixed once the capture begins
  uint32_t width = 0;
  uint32_t height = 0;
};

// Runs from the countdown to the end; a failure after the first frame only ends the recording.
CaptureOutcome run_grab_schedule(RecordingShared& shared, const GrabTarget& target,
                                 GrabLoopPorts& ports);

}  // namespace tessivo
