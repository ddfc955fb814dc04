#pragma once
// Stand-ins for the editor commands whose features are not built yet: each records its call
// here and does nothing else. A command leaves this file when its feature arrives.

#include <string>
#include <vector>

namespace tessivo {

// The calls made so far, oldest first, as "name" or "name(arguments)".
std::vector<std::string>& editor_stub_calls();

}  // namespace tessivo
