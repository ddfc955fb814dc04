// TEMPORARY: the privacy model and its slot are not built yet; this stands in for its
// release until that module defines it, and only records the call.
#include "win/models/privacy_seams.h"
#include "win/stubs/stub_calls.h"

namespace tessivo::win {

void release_privacy_model() { record_stub_call("release_privacy_model()"); }

}  // namespace tessivo::win
