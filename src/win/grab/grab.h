#pragma once
// The recording thread: films the region into the video file at up to 30 frames a second,
// through the graphics card's desktop duplication when it can and GDI otherwise, with the
// cursor and the click marks; runs the microphone thread beside it, adds the voice at the end
// and reports to the main window.

#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/error.h"
#include "base/rect.h"
#include "record/clock.h"
#include "record/frame_marks.h"
#include "record/recording.h"
#include "video/video_writer.h"
#include "win/gdi/gdi.h"

namespace tessivo::win {

struct RecordingJob {
  std::filesystem::path video_path;  // ...\recordings\{milliseconds}\recording.mp4
  std::shared_ptr<RecordingShared> shared;
  IntRect region;  // screen coordinates, after the size adjustment
  uint32_t video_width = 0;
  uint32_t video_height = 0;
  IntRect panel_rect;  // clicks over it are not marked
  HWND main_window = nullptr;
  float scale = 1;
};

// Starts the thread detached; the system's error when it cannot.
Result<void> start_recording_thread(RecordingJob job);

// The thread's body; posts exactly one RecordingEvent to the job's main window (unless posting
// fails), also when the capture throws.
void recording_thread(RecordingJob job);

// The capture from the countdown to the finished file.
CaptureOutcome grab_loop(RecordingShared& shared, const RecordingJob& job);
// The same into a canvas of the video's size, with the writer `open_writer` makes once the
// screen's reading is set up.
CaptureOutcome capture_into(RecordingShared& shared, const RecordingJob& job, GdiCanvas& canvas,
                            const std::function<Result<VideoWriter>()>& open_writer);

class CursorDrawer;

// The click marks and the cursor onto each grabbed frame (GDI's work flushed on both sides).
class FrameMarker {
 public:
  FrameMarker(const GdiCanvas& canvas, const RecordingJob& job);
  ~FrameMarker();
  FrameMarker(const FrameMarker&) = delete;
  FrameMarker& operator=(const FrameMarker&) = delete;
  // With the mouse as it is now.
  void draw(Duration recorded);
  // With the mouse as given.
  void draw_at(Duration recorded, IntPoint cursor, MousePresses presses);

 private:
  const GdiCanvas& canvas_;
  const RecordingJob& job_;
  float scale_;
  std::optional<PixmapView> pixels_;
  ClickTracker tracker_;
  std::unique_ptr<CursorDrawer> cursor_;
};

// The region of the screen into the canvas: copied when the sizes agree, else stretched in
// HALFTONE mode.
Result<void> gdi_grab_region(const GdiCanvas& canvas, const IntRect& region);

// The voice into the video in place ("mixed.mp4" moved over it); the failed step's text.
std::optional<std::string> mix_voice_and_video(Recording& recording,
                                               const std::filesystem::path& voice);

}  // namespace tessivo::win
