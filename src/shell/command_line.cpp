#include "shell/command_line.h"

#include "base/white_space.h"

namespace tessivo {

ProgramAndArguments split_command(std::string_view command) {
  const std::string_view text = trim_white_space(command);
  if (!text.empty() && text.front() == '"') {
    const std::size_t close = text.find('"', 1);
    if (close != std::string_view::npos) {
      return {std::string(text.substr(1, close - 1)),
              std::string(trim_white_space(text.substr(close + 1)))};
    }
  }
  const std::size_t blank = text.find(' ');
  if (blank == std::string_view::npos) return {std::string(text), {}};
  return {std::string(text.substr(0, blank)),
          std::string(trim_white_space(text.substr(blank + 1)))};
}

std::string browser_arguments(std::string_view rest, std::string_view address) {
  if (rest.find("%1") == std::string_view::npos) {
    return std::string(rest) + " " + std::string(address);
  }
  std::string out;
  for (std::size_t pos = 0;;) {
    const std::size_t hit = rest.find("%1", pos);
    out.append(rest.substr(pos, hit - pos));
    if (hit == std::string_view::npos) break;
    out.append(address);
    pos = hit + 2;
  }
  return out;
}

}  // namespace tessivo
