// TEMPORARY: the key page is not built yet; these record their calls only. Tests may mark
// the window as open through set_keys_window_open_for_tests.
#include <string>

#include "win/keys/keys.h"
#include "win/stubs/stub_calls.h"

namespace tessivo::win {
namespace {
bool open_for_tests = false;
}

void set_keys_window_open_for_tests(bool open) { open_for_tests = open; }

void keys_open(bool onboarding) {
  record_stub_call(std::string("keys_open(") + (onboarding ? "true" : "false") + ")");
}
void keys_post(const nlohmann::json& message) {
  record_stub_call("keys_post(" + message.dump() + ")");
}
void keys_close() { record_stub_call("keys_close()"); }
bool keys_window_open() { return open_for_tests; }

}  // namespace tessivo::win
