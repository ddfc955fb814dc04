#include "test_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace tessivo::test {

std::filesystem::path source_path(std::string_view relative) {
  return std::filesystem::path(TESSIVO_SOURCE_DIR) / std::filesystem::path(relative);
}

std::filesystem::path output_dir() {
  std::filesystem::path dir(TESSIVO_TEST_OUTPUT_DIR);
  std::filesystem::create_directories(dir);
  return dir;
}

std::filesystem::path fresh_dir() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "test";
  for (char& c : name) {
    if (c == '/' || c == '\\' || c == ':') c = '_';
  }
  std::filesystem::path dir = std::filesystem::path(TESSIVO_BINARY_DIR) / "test-scratch" / name;
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
  std::filesystem::create_directories(dir);
  return dir;
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void write_file(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace tessivo::test
