// TEMPORARY: the settings window is not built yet; these record their calls only.
#include "win/preferences/preferences.h"

#include <string>

#include "win/stubs/stub_calls.h"

namespace tessivo::win {

void settings_open() { record_stub_call("settings_open()"); }
void settings_close() { record_stub_call("settings_close()"); }
void push_settings() { record_stub_call("push_settings()"); }
void push_file_problem(std::string_view text) {
  record_stub_call("push_file_problem(" + std::string(text) + ")");
}
void push_updates(const nlohmann::json&) { record_stub_call("push_updates()"); }
void push_models(const nlohmann::json&) { record_stub_call("push_models()"); }

}  // namespace tessivo::win
