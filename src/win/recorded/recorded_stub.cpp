// TEMPORARY: the window that follows a recording is not built yet.
#include "win/recorded/recorded.h"

#include "win/stubs/stub_calls.h"

namespace tessivo::win {

void close_recorded_window() { record_stub_call("close_recorded_window()"); }

}  // namespace tessivo::win
