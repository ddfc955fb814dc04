// The caption of a browser window that shows a query.
#include "browser/title.h"

#include <gtest/gtest.h>

#include "base/utf.h"

namespace tessivo {
namespace {

TEST(BrowserCaption, Cases) {
  const std::string a80(80, 'a');
  const struct {
    std::string text;
    std::optional<std::string> caption;
  } cases[] = {
      {"Where was this taken?", "Where was this taken? — Tessivo"},
      {"  two\r\n\tlines   here \n", "two lines here — Tessivo"},
      {"wide\u3000blank\u00a0too", "wide blank too — Tessivo"},
      {a80, a80 + " — Tessivo"},
      {a80 + "b", a80 + "… — Tessivo"},
      {"", std::nullopt},
      {" \n\t\u2003", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(browser_caption(c.text), c.caption) << c.text;
}

TEST(BrowserCaption, CountsCodePointsAndNeverCutsInsideOne) {
  std::string text;
  for (int i = 0; i < 81; ++i) text += "\xF0\x9F\x98\x80";  // U+1F600, four bytes each
  const auto caption = browser_caption(text);
  ASSERT_TRUE(caption);
  EXPECT_EQ(*caption, text.substr(0, 80 * 4) + "… — Tessivo");
  EXPECT_EQ(count_code_points(*caption), 80u + 1 + 10);
}

}  // namespace
}  // namespace tessivo
