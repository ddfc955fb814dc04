// TEMPORARY: the editor's overlay window is being built elsewhere. Until it lands, creating
// it registers nothing and succeeds, and a capture only records its call.
#include "win/overlay/overlay.h"
#include "win/stubs/stub_calls.h"

namespace tessivo::win {

Result<void> create_overlay_window(HINSTANCE) { return {}; }

void start_capture() { record_stub_call("start_capture()"); }

}  // namespace tessivo::win
