#pragma once
// Helpers shared by the test executables of every area.

#include <filesystem>
#include <string>
#include <string_view>

namespace tessivo::test {

// A file of the source tree, such as "tests/base/fixtures/empty.bin".
std::filesystem::path source_path(std::string_view relative);
// The folder where tests leave files for a person to look at.
std::filesystem::path output_dir();
// A new empty folder under the build tree, named after the running test.
std::filesystem::path fresh_dir();
std::string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, std::string_view bytes);

}  // namespace tessivo::test
