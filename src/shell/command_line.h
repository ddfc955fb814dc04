#pragma once
// The command Windows associates with https, taken apart so that a page address can be
// handed to the browser it names.

#include <string>
#include <string_view>

namespace tessivo {

struct ProgramAndArguments {
  std::string program;
  std::string rest;
};

// Trimmed first; a leading quoted part is the program, else the text before the first
// blank (the whole text when there is none); the rest is trimmed.
ProgramAndArguments split_command(std::string_view command);

// Every "%1" of `rest` replaced by the address; without one, `rest`, a blank and the address.
std::string browser_arguments(std::string_view rest, std::string_view address);

}  // namespace tessivo
