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

void Editor::mask() { record_call("mask"); }

}  // namespace tessivo
