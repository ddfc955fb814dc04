#pragma once
// Running a program of the host from a host test (an oracle in node, a tool of the build):
// its standard input from a file, its output and errors kept in files beside it.

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "test_support.h"

namespace tessivo::test {

struct Outcome {
  int exit_code = -1;  // -1 when the program did not end by itself
  std::string out;
  std::string err;
};

// `program` is a shell command line; its files are `dir`/`name`.out and .err.
inline Outcome run_with_input(const std::string& program, const std::filesystem::path& input,
                              const std::filesystem::path& dir, const std::string& name) {
  const std::filesystem::path out = dir / (name + ".out");
  const std::filesystem::path err = dir / (name + ".err");
  const std::string command =
      program + " < '" + input.string() + "' > '" + out.string() + "' 2> '" + err.string() + "'";
  const int status = std::system(command.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_file(out), read_file(err)};
}

}  // namespace tessivo::test
