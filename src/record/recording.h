#pragma once
// A finished recording, how a capture ends, and what the recording thread reports to the main
// window at the end.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "record/clock.h"

namespace tessivo {

// How the screen was read when the capture began.
inline constexpr char kMethodGraphicsCard[] = "the graphics card";
inline constexpr char kMethodGdi[] = "GDI";

struct Recording {
  std::filesystem::path path;                  // ...\recordings\{milliseconds}\recording.mp4
  std::optional<std::filesystem::path> voice;  // its voice.pcm, when the sound was added
  std::string method;                          // kMethodGraphicsCard or kMethodGdi
  double seconds = 0;                          // the recorded time, pauses left out
  uint64_t frames = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  friend bool operator==(const Recording&, const Recording&) = default;
};

struct CaptureFailed {
  std::string text;
  friend bool operator==(const CaptureFailed&, const CaptureFailed&) = default;
};
struct NothingRecorded {
  friend bool operator==(const NothingRecorded&, const NothingRecorded&) = default;
};
using CaptureOutcome = std::variant<Recording, CaptureFailed, NothingRecorded>;

// The payload of the main window's recording message.
struct RecordingEvent {
  std::optional<std::string> sound_problem;  // why the voice was not added
  CaptureOutcome result;
  std::shared_ptr<RecordingShared> shared;  // the session that produced it
};

struct RecordingNotice {
  std::string title;  // translated
  std::string text;   // as the failing step gave it
  friend bool operator==(const RecordingNotice&, const RecordingNotice&) = default;
};

// Whether the event ends the session that is open now (`current`, null when none): only the
// session that produced it.
bool event_ends_session(const RecordingEvent& event, const RecordingShared* current);
// The error notices the event gives, in order.
std::vector<RecordingNotice> recording_event_notices(const RecordingEvent& event);

}  // namespace tessivo
