// TEMPORARY: screen recording is not built yet: no recording ever runs. Tests may pretend
// one runs through set_recording_running_for_tests. Starting one only records the call, and
// the time label's width is a fixed stand-in until the recorder measures "00:00" in its font.
#include <string>

#include "geometry/scale.h"
#include "win/record/record.h"
#include "win/stubs/stub_calls.h"

namespace tessivo::win {

struct RecordingEvent {};

namespace {
bool running_for_tests = false;

std::string rect_text(const IntRect& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
         "," + std::to_string(r.bottom);
}

// "0.5", "1", "1.25": the scales Windows offers, without trailing zeros.
std::string scale_text(float scale) {
  std::string text = std::to_string(scale);
  text.erase(text.find_last_not_of('0') + 1);
  if (text.back() == '.') text.pop_back();
  return text;
}
}  // namespace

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

int32_t recording_time_label_width(float scale) {
  record_stub_call("recording_time_label_width(" + scale_text(scale) + ")");
  return scaled(44, scale);
}

void start_recording(const IntRect& region, const IntRect& panel, const IntRect& monitor,
                     float scale) {
  record_stub_call("start_recording(" + rect_text(region) + " " + rect_text(panel) + " " +
                   rect_text(monitor) + " " + scale_text(scale) + ")");
}

}  // namespace tessivo::win
