// The page tests load the pages from the build folder: each must be the bytes the program
// holds. (Their size is tests/page_window/page_size_test.cpp's.)
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../support/test_support.h"
#include "base/embedded.h"

namespace tessivo {
namespace {

TEST(EmbeddedPages, TheBuildFolderHoldsTheProgramsBytes) {
  int pages = 0;
  for (const auto& file : embedded::files()) {
    if (!file.path.starts_with("pages/")) continue;
    ++pages;
    const auto copy = std::filesystem::path(TESSIVO_BINARY_DIR) / file.path;
    ASSERT_TRUE(std::filesystem::exists(copy)) << copy;
    EXPECT_EQ(test::read_file(copy), file.bytes) << file.path;
  }
  EXPECT_GT(pages, 0);
  EXPECT_TRUE(embedded::find("pages/settings.html").has_value());
}

}  // namespace
}  // namespace tessivo
