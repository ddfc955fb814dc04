#pragma once
// The screen recording, as the rest of the program reaches it.

#include <cstdint>

#include "base/rect.h"
#include "record/recording.h"

namespace tessivo::win {

// Ends a running recording and returns true; false when none runs.
bool stop_recording();
// The main window's handler of the recording thread's report (AppMessage::kRecordingEvent);
// takes ownership of the boxed event.
void on_recording_event(RecordingEvent* event);

// The width in pixels of the control panel's time label at that scale, for laying the panel
// out before the recording starts.
int32_t recording_time_label_width(float scale);
// Records the region with the control panel at `panel` on that monitor (all in screen
// coordinates), once the editor has closed; nothing when a recording runs already. Reports its
// own failures.
void start_recording(const IntRect& region, const IntRect& panel, const IntRect& monitor,
                     float scale);

}  // namespace tessivo::win
