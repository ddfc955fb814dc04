// TEMPORARY: the guide window is not built yet; these record their calls only.
#include <string>

#include "win/guide/guide.h"
#include "win/stubs/stub_calls.h"

namespace tessivo::win {

void guide_open() { record_stub_call("guide_open()"); }
void guide_close() { record_stub_call("guide_close()"); }
void guide_refresh() { record_stub_call("guide_refresh()"); }
bool guide_window_open() { return false; }
void guide_push_account(bool signed_in) {
  record_stub_call(std::string("guide_push_account(") + (signed_in ? "true" : "false") + ")");
}

}  // namespace tessivo::win
