#pragma once
// The screen recording, as the rest of the program reaches it.

namespace tessivo::win {

// What the recording thread reports to the main window (AppMessage::kRecordingEvent).
struct RecordingEvent;

// Ends a running recording and returns true; false when none runs.
bool stop_recording();
// Takes ownership of the boxed event.
void on_recording_event(RecordingEvent* event);

}  // namespace tessivo::win
