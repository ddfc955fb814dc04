// TEMPORARY: the window that follows a recording is not built yet. Opening it only records the
// call with what the recording holds; the recording's folder stays where it is.
#include <string>

#include "win/base/text.h"
#include "win/recorded/recorded.h"
#include "win/stubs/stub_calls.h"

namespace tessivo::win {

void open_recorded_window(Recording recording) {
  record_stub_call("open_recorded_window(" + narrow(recording.path.native()) + " " +
                   recording.method + " " + std::to_string(recording.frames) + " " +
                   std::to_string(recording.width) + "x" + std::to_string(recording.height) +
                   (recording.voice ? " voice" : " no voice") + ")");
}

void close_recorded_window() { record_stub_call("close_recorded_window()"); }

}  // namespace tessivo::win
