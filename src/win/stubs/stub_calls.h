#pragma once
// The services of the subsystems that are not built yet (privacy model downloads, browser
// windows, page windows, the recorded window) do nothing visible; each records its call here so
// that tests of start-up and of the main window can see what was called, in which order.

#include <string>
#include <string_view>
#include <vector>

namespace tessivo::win {

void record_stub_call(std::string_view call);
std::vector<std::string> stub_calls();
void clear_stub_calls();

}  // namespace tessivo::win
