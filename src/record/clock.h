#pragma once
// The state one recording shares between the UI thread, the recording thread and the
// microphone thread: the clock that defines the recorded time, the stop flag, the microphone's
// switch and loudness, and the microphone's latest problem. The clock and the problem each
// have a mutex of their own; neither is ever held with the other, nor across a call out.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

namespace tessivo {

using Instant = std::chrono::steady_clock::time_point;
using Duration = std::chrono::nanoseconds;

struct RecordingClock {
  std::optional<Instant> started;    // unset during the countdown
  std::optional<Instant> paused_at;  // set while paused
  Duration paused_total{0};

  bool running() const { return started && !paused_at; }
  // The recorded time: pauses left out, never below zero.
  Duration elapsed(Instant now) const;
};

// 32767 and above give 1000 (full scale), 104 and below 0 (-50 dBFS).
uint32_t microphone_level(uint32_t peak);

class RecordingShared {
 public:
  explicit RecordingShared(bool microphone_on) : microphone_on(microphone_on) {}
  RecordingShared(const RecordingShared&) = delete;
  RecordingShared& operator=(const RecordingShared&) = delete;

  // A copy taken under the clock's mutex.
  RecordingClock clock() const;
  // The countdown is over: recording begins now (once).
  void start(Instant now);
  // Whether it paused: only while running.
  bool pause(Instant now);
  // Whether it went on: only while paused.
  bool resume(Instant now);

  // The microphone goes off and its level to 0; the text replaces any not yet taken.
  void report_microphone_problem(std::string text);
  std::optional<std::string> take_microphone_problem();

  std::atomic<uint64_t> recorded_ms{0};  // the time of the last frame written
  std::atomic<uint32_t> level{0};        // 0..1000
  std::atomic<bool> microphone_on;
  std::atomic<bool> stop{false};

 private:
  mutable std::mutex clock_mutex_;
  RecordingClock clock_;
  std::mutex problem_mutex_;
  std::optional<std::string> problem_;
};

}  // namespace tessivo
