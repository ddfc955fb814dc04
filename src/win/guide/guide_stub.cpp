// TEMPORARY: the guide window is not built yet; these record their calls only.
#include "win/guide/guide.h"

#include "win/stubs/stub_calls.h"

namespace tessivo::win {

void guide_open() { record_stub_call("guide_open()"); }
void guide_close() { record_stub_call("guide_close()"); }
void guide_refresh() { record_stub_call("guide_refresh()"); }

}  // namespace tessivo::win
