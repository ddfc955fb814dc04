#include "record/grab_loop.h"

#include <optional>

namespace tessivo {
namespace {

constexpr Duration kBeginPoll = std::chrono::milliseconds(10);
constexpr Duration kPausePoll = std::chrono::milliseconds(15);

int64_t ticks_of(Duration d) { return d.count() / 100; }

uint64_t milliseconds_of(Duration d) {
  return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
}

// Waits until the clock runs; false when the stop came first.
bool wait_for_begin(RecordingShared& shared, GrabLoopPorts& ports) {
  for (;;) {
    if (shared.stop) return false;
    if (shared.clock().running()) return true;
    ports.sleep(kBeginPoll);
  }
}

}  // namespace

CaptureOutcome run_grab_schedule(RecordingShared& shared, const GrabTarget& target,
                                 GrabLoopPorts& ports) {
  if (!wait_for_begin(shared, ports)) return NothingRecorded{};
  ports.forget_presses();
  Instant deadline = ports.now();
  uint64_t frames = 0;
  std::optional<std::string> error;
  while (!shared.stop) {
    if (!shared.clock().running()) {
      ports.sleep(kPausePoll);
      deadline = ports.now();
      continue;
    }
    const Instant t0 = ports.now();
    if (t0 < deadline) ports.sleep(deadline - t0);
    const RecordingClock clock = shared.clock();
    if (!clock.running()) continue;
    const Duration d = clock.elapsed(ports.now());
    if (auto grabbed = ports.grab(); !grabbed) {
      error = grabbed.error().text();
      break;
    }
    ports.draw_marks(d);
    if (auto written = ports.write_frame(ticks_of(d)); !written) {
      error = written.error().text();
      break;
    }
    shared.recorded_ms = milliseconds_of(d);
    deadline += kFrameInterval;
    ++frames;
    if (t0 >= deadline) deadline = t0;
  }
  const double seconds = std::chrono::duration<double>(shared.clock().elapsed(ports.now())).count();
  auto finished = ports.finish();
  if (!finished) {
    if (frames == 0 && error) return CaptureFailed{*error};
    return CaptureFailed{finished.error().text()};
  }
  if (frames == 0) {
    if (error) return CaptureFailed{*error};
    return NothingRecorded{};
  }
  return Recording{target.video_path, std::nullopt, target.method, seconds, frames,
                   target.width,      target.height};
}

}  // namespace tessivo
