#include "shell/address.h"

#include <gtest/gtest.h>

namespace tessivo {
namespace {

TEST(Address, PercentEncodeKeepsOnlyTheUnreservedMarks) {
  EXPECT_EQ(percent_encode("AZaz09-._~"), "AZaz09-._~");
  EXPECT_EQ(percent_encode("a b/c?d=e&f#g%"), "a%20b%2Fc%3Fd%3De%26f%23g%25");
  EXPECT_EQ(percent_encode("\xC3\xA4"), "%C3%A4");
  EXPECT_EQ(percent_encode(std::string_view("\0\xFF", 2)), "%00%FF");
  EXPECT_EQ(percent_encode(""), "");
}

TEST(Address, FileAddressesOfQueryPages) {
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\Users\\A B\\AppData\\Local\\Temp\\Tessivo\\query-1.html",
       "file:///C:/Users/A%20B/AppData/Local/Temp/Tessivo/query-1.html"},
      {"Z:\\work\\x\"y\\Tessivo\\q.html", "file:///Z:/work/x%22y/Tessivo/q.html"},
      {"C:/mixed\\seps/\xC3\xA9t\xC3\xA9.html", "file:///C:/mixed/seps/%C3%A9t%C3%A9.html"},
  };
  for (const auto& [path, address] : cases) {
    EXPECT_EQ(file_address(path), address);
    const std::string tail = std::string(address).substr(8);
    EXPECT_EQ(tail.find_first_of("\\ "), std::string::npos);
  }
}

TEST(Address, SitePagesCarryTheLanguageForTheFirstFiveLanguages) {
  const std::string base(site_base_address());
  ASSERT_FALSE(base.empty());
  EXPECT_NE(base.back(), '/');
  EXPECT_EQ(site_page_address("/support", *find_language("es")), base + "/es/support");
  EXPECT_EQ(site_page_address("/support", *find_language("zh")), base + "/zh/support");
  EXPECT_EQ(site_page_address("/", *find_language("ru")), base + "/ru/");
  EXPECT_EQ(site_page_address("/support", *find_language("de")), base + "/support");
  EXPECT_EQ(site_page_address("/support", *find_language("hi")), base + "/support");
  EXPECT_EQ(site_page_address("/", 0), base + "/");
}

TEST(Address, OnlyPlainWebAddressesGoToTheBrowser) {
  const struct {
    std::string_view address;
    bool plain;
  } cases[] = {
      {"https://example.org/a?b=c&d=%20#e", true},
      {"http://example.org", true},
      {"HTTPS://Example.org/", true},
      {"https://user@example.org:8080/x", true},
      {"https://[2001:db8::1]:443/", true},
      {"https://example.org/it's(fine)!*+,;=$~", true},
      {"javascript:alert(1)", false},
      {"file:///C:/Windows/System32/calc.exe", false},
      {"ms-settings:easeofaccess-keyboard", false},
      {"https://example.org/\" --switch", false},  // a quote before a switch
      {"https://example.org/a b", false},
      {"https://example.org/a\tb", false},
      {"https://example.org/\x01", false},
      {"https://example.org\\share", false},
      {"https://b\xC3\xBC"
       "cher.example/",
       false},  // a non-ASCII host
      {"https://example.org/<x>", false},
      {"https://", false},
      {"https:///path", false},
      {"https://user@/path", false},
      {"https://:443/", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_plain_web_address(c.address), c.plain) << c.address;
}

}  // namespace
}  // namespace tessivo
