#pragma once
// A record of calls, in order: tests' stand-ins for the main window's actions (a stopped
// recording, a started capture) note here what the window asked of them.

#include <string>
#include <string_view>
#include <vector>

namespace tessivo::win {

void record_stub_call(std::string_view call);
std::vector<std::string> stub_calls();
void clear_stub_calls();

}  // namespace tessivo::win
