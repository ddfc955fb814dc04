#include "editor/commands_stub.h"

#include <string>

#include "editor/editor.h"

namespace tessivo {

std::vector<std::string>& editor_stub_calls() {
  static std::vector<std::string> calls;
  return calls;
}

namespace {
void record_call(std::string call) { editor_stub_calls().push_back(std::move(call)); }
}  // namespace

void Editor::send_query(uint64_t button) {
  record_call("send_query(" + std::to_string(button) + ")");
}
void Editor::hold_query(uint64_t button, HoldKind kind, uint16_t key) {
  record_call("hold_query(" + std::to_string(button) + ", " + std::to_string(uint16_t(kind)) +
              ", " + std::to_string(key) + ")");
}
void Editor::release_hold(HoldKind, uint16_t) {
  // Holds begin with the chat-mode query buttons; until those exist nothing is ever held, and
  // a release is no call worth recording.
}

}  // namespace tessivo
