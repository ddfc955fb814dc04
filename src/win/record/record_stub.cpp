// TEMPORARY: screen recording is not built yet: no recording ever runs. Tests may pretend
// one runs through set_recording_running_for_tests.
#include "win/record/record.h"

#include "win/stubs/stub_calls.h"

namespace tessivo::win {

struct RecordingEvent {};

namespace {
bool running_for_tests = false;
}

void set_recording_running_for_tests(bool running) { running_for_tests = running; }

bool stop_recording() {
  record_stub_call("stop_recording()");
  const bool was_running = running_for_tests;
  running_for_tests = false;
  return was_running;
}

void on_recording_event(RecordingEvent* event) {
  record_stub_call("on_recording_event()");
  delete event;
}

}  // namespace tessivo::win
