#include "record/clock.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tessivo {

Duration RecordingClock::elapsed(Instant now) const {
  if (!started) return Duration::zero();
  const Instant end = paused_at.value_or(now);
  return std::max(Duration::zero(), end - *started - paused_total);
}

uint32_t microphone_level(uint32_t peak) {
  if (peak == 0) return 0;
  const double loudness = 20 * std::log10(double(peak) / 32768.0) / 50 + 1;
  return static_cast<uint32_t>(std::clamp(loudness, 0.0, 1.0) * 1000);
}

RecordingClock RecordingShared::clock() const {
  std::lock_guard lock(clock_mutex_);
  return clock_;
}

void RecordingShared::start(Instant now) {
  std::lock_guard lock(clock_mutex_);
  if (!clock_.started) clock_.started = now;
}

bool RecordingShared::pause(Instant now) {
  std::lock_guard lock(clock_mutex_);
  if (!clock_.running()) return false;
  clock_.paused_at = now;
  return true;
}

bool RecordingShared::resume(Instant now) {
  std::lock_guard lock(clock_mutex_);
  if (!clock_.paused_at) return false;
  clock_.paused_total += std::max(Duration::zero(), now - *clock_.paused_at);
  clock_.paused_at.reset();
  return true;
}

void RecordingShared::report_microphone_problem(std::string text) {
  microphone_on = false;
  level = 0;
  std::lock_guard lock(problem_mutex_);
  problem_ = std::move(text);
}

std::optional<std::string> RecordingShared::take_microphone_problem() {
  std::lock_guard lock(problem_mutex_);
  return std::exchange(problem_, std::nullopt);
}

}  // namespace tessivo
