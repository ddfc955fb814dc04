// Every embedded page goes to NavigateToString, which takes at most 2 MiB of UTF-16 text: each
// is kept well under it, at a quarter.
#include <gtest/gtest.h>

#include "base/embedded.h"
#include "base/utf.h"

namespace tessivo {
namespace {

TEST(EmbeddedPages, EachIsWellUnderWhatNavigateToStringTakes) {
  constexpr std::size_t kLimit = 2 * 1024 * 1024;
  int pages = 0;
  for (const auto& file : embedded::files()) {
    if (!file.path.starts_with("pages/") || !file.path.ends_with(".html")) continue;
    ++pages;
    const std::size_t bytes = (to_utf16(file.bytes).size() + 1) * sizeof(char16_t);
    EXPECT_LT(bytes, kLimit / 4) << file.path;
  }
  EXPECT_GE(pages, 2);  // the settings page and the upload page at least
}

}  // namespace
}  // namespace tessivo
