#pragma once
// What an export of a recording is given, what it hands back, and the generation counter by
// which the recorded window knows the newest export: the window raises it for each new export
// and once more when it closes; an export that finds another value stops as cancelled.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace tessivo {

// One per recorded window, shared with its export threads.
using ExportGeneration = std::shared_ptr<std::atomic<uint64_t>>;

struct ExportJob {
  std::filesystem::path source;                // the recording's video
  std::filesystem::path output;                // "{number}.mp4" or "{number}.gif" beside it
  std::optional<std::filesystem::path> voice;  // the recording's "voice.pcm"
  ExportGeneration generation;
  void* window = nullptr;  // the recorded window (a window handle), which gets the reports
  uint64_t number = 0;     // the counter's value right after this export raised it
  double from = 0;         // the kept range in seconds
  double to = 0;
  bool video = false;  // MP4; else GIF
  bool whole = false;  // the kept range is the whole recording
};

struct ExportedFile {
  std::filesystem::path path;
  uint64_t bytes = 0;  // 0 when the size cannot be read
  uint32_t width = 0;
  uint32_t height = 0;
  bool video = false;
};

struct ExportResult {
  struct Done {
    ExportedFile file;
  };
  struct Failed {
    std::string text;
  };
  struct Cancelled {};
  std::variant<Done, Failed, Cancelled> value;
};

// How one export road ends: the size of what it made, Cancelled, or an error text.
struct ExportSize {
  uint32_t width = 0;
  uint32_t height = 0;
};
using ExportOutcome = std::variant<ExportSize, ExportResult::Cancelled, std::string>;

// What a road asks between frames: whether a newer export replaced it, and where to report.
struct ExportControl {
  std::function<bool()> cancelled = [] { return false; };
  std::function<void(uint32_t percent)> progress = [](uint32_t) {};
};

// Seconds as counts of 100 ns: saturating at both ends, not a number gives 0.
inline int64_t export_ticks(double seconds) {
  const double ticks = seconds * 10'000'000.0;
  if (std::isnan(ticks)) return 0;
  if (ticks >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
  if (ticks <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(ticks);
}

// trunc(clamp((time - from) / max(to - from, 1), 0, 1) x 100), in 64-bit floats.
inline uint32_t export_percent(int64_t time, int64_t from, int64_t to) {
  const double range = std::max(static_cast<double>(to) - static_cast<double>(from), 1.0);
  const double part = (static_cast<double>(time) - static_cast<double>(from)) / range;
  return static_cast<uint32_t>(std::clamp(part, 0.0, 1.0) * 100.0);
}

// A kept range within 0.04 s of both ends of the recording is the whole recording.
inline bool is_whole_range(double from, double to, double seconds) {
  return to >= seconds - 0.04 && from <= 0.04;
}

}  // namespace tessivo
