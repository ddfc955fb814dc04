#pragma once
// The export threads of the recorded window: a GIF, a copy of the whole recording, or a new
// MP4 of the kept range with its sound, each on a thread of its own that reports its progress
// and its one result to the window (recorded_messages.h) under its generation number.

#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <optional>

#include "base/error.h"
#include "recorded/export_types.h"

namespace tessivo::win {

// What the three roads get of the job: the counter, the window and this export's number.
struct ExportHandle {
  ExportGeneration generation;
  HWND window = nullptr;
  uint64_t number = 0;

  // A newer export (or the window's closing) raised the counter.
  bool replaced() const;
  // ExportProgress with the percent; a failed post is ignored.
  void post_progress(uint32_t percent) const;
  ExportControl control() const;
};

// The thread body: enters a multithreaded apartment, takes the job's road, deletes `output`
// after a failure or a cancellation, and posts exactly one ExportDone (unless posting fails,
// and then the result is dropped). Nothing thrown leaves it: it becomes Failed.
void export_recording_thread(ExportJob job);

// Starts the thread and lets it go; the system's error when it refuses a thread (the job is
// then dropped and nothing is posted).
Result<void> start_export_thread(ExportJob job);

ExportOutcome export_whole_mp4(const ExportHandle& handle, const std::filesystem::path& source,
                               const std::filesystem::path& output);
ExportOutcome export_trimmed_mp4(const ExportHandle& handle, const std::filesystem::path& source,
                                 const std::optional<std::filesystem::path>& voice,
                                 const std::filesystem::path& output, int64_t from, int64_t to);
ExportOutcome export_gif(const ExportHandle& handle, const std::filesystem::path& source,
                         const std::filesystem::path& output, int64_t from, int64_t to);

}  // namespace tessivo::win
