// TEMPORARY: the language chooser is not built yet; these record their calls only. Tests may
// mark the window as open through set_languages_window_open_for_tests.
#include "win/languages/languages.h"

#include <string>

#include "win/stubs/stub_calls.h"

namespace tessivo::win {
namespace {
bool open_for_tests = false;
}

void set_languages_window_open_for_tests(bool open) { open_for_tests = open; }

void languages_open(bool onboarding) {
  record_stub_call(std::string("languages_open(") + (onboarding ? "true" : "false") + ")");
}
void languages_close() { record_stub_call("languages_close()"); }
bool languages_window_open() { return open_for_tests; }

}  // namespace tessivo::win
