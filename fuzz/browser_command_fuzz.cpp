// The command of the https association (read from the registry) and a page path taken
// apart and put together: no crash, and the invariants the browser start relies on.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/white_space.h"
#include "shell/address.h"
#include "shell/command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  const tessivo::ProgramAndArguments split = tessivo::split_command(input);
  if (input.find(split.program) == std::string_view::npos) std::abort();
  if (tessivo::trim_white_space(split.rest) != split.rest) std::abort();
  const std::string_view trimmed = tessivo::trim_white_space(input);
  if (tessivo::trim_white_space(trimmed) != trimmed) std::abort();

  // Every piece after the drive is encoded: nothing that could end an argument is left.
  const std::string address = tessivo::file_address(input);
  if (!address.starts_with("file:///")) std::abort();
  const std::size_t first = input.find_first_of("\\/");
  if (first != std::string_view::npos) {
    const std::string tail = address.substr(8 + first);
    if (tail.find_first_of(" \"\\\t") != std::string::npos) std::abort();
  }

  const std::string arguments = tessivo::browser_arguments(split.rest, "ADDRESS");
  if (split.rest.find("%1") == std::string::npos) {
    if (arguments != split.rest + " ADDRESS") std::abort();
  } else if (arguments.find("ADDRESS") == std::string::npos) {
    std::abort();
  }
  return 0;
}
