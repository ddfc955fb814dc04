// Which addresses leave Google, the exact-matches address, the address tests and the sign-in
// cookies.
#include "browser/navigation_policy.h"

#include <gtest/gtest.h>

namespace tessivo {
namespace {

TEST(LeadsOutsideGoogle, Cases) {
  const struct {
    std::string_view address;
    bool outside;
  } cases[] = {
      {"https://example.org/page", true},
      {"http://example.org", true},
      {"https://www.google.com/search?q=x", false},
      {"https://www.google.com/url?q=https://example.org", true},
      {"https://www.google.com/goto?u=x", true},
      {"https://google.com/url", true},
      {"https://news.google.com/url#top", true},
      {"https://www.google.com/urlx", false},  // only begins with /url
      {"https://www.google.com/url/more", false},
      {"https://WWW.GOOGLE.COM/search", false},      // capitals
      {"https://www.google.com:443/search", false},  // a port
      {"https://www.google.com:443/url", true},
      {"https://accounts.google.com/ServiceLogin", false},
      {"https://www.google.com?q=1", false},
      {"https://www.google.com#x", false},
      {"https://google.com.evil.example/", true},
      {"https://notgoogle.com/", true},
      {"https://www.google.com@evil.example/", true},
      {"https://www.google.com:1@evil.example/", true},
      {"https://evil.example@www.google.com/search", false},
      {"https:///path", true},  // an empty host
      {"about:blank", false},
      {"javascript:alert(1)", false},
      {"ftp://example.org/", false},
      {"HTTPS://example.org/", false},  // the scheme is compared exactly
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(leads_outside_google(c.address), c.outside) << c.address;
}

TEST(ExactMatchesUrl, Cases) {
  const struct {
    std::string_view address;
    std::optional<std::string> expected;
  } cases[] = {
      {"https://www.google.com/search?vsrid=abc&udm=26&q=x",
       "https://www.google.com/search?vsrid=abc&udm=48&q=x"},
      {"https://www.google.com/search?udm=26&vsrid=1&udm=26",
       "https://www.google.com/search?udm=48&vsrid=1&udm=48"},
      {"https://www.google.com/search?vsrid=&udm=26",
       "https://www.google.com/search?vsrid=&udm=48"},
      {"https://www.google.com/search?vsrid=abc&udm=2", std::nullopt},
      {"https://www.google.com/search?vsrid=abc&udm=260", std::nullopt},
      {"https://www.google.com/search?udm=26&q=x", std::nullopt},
      {"https://www.google.com/search?xvsrid=abc&udm=26", std::nullopt},
      {"https://images.google.com/search?vsrid=abc&udm=26", std::nullopt},
      {"https://www.google.com/searchx?vsrid=abc&udm=26", std::nullopt},
      {"http://www.google.com/search?vsrid=abc&udm=26", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(exact_matches_url(c.address), c.expected) << c.address;
}

TEST(AddressTests, AccountsAndResultsPages) {
  EXPECT_TRUE(is_accounts_page("https://accounts.google.com/ServiceLogin?continue=x"));
  EXPECT_FALSE(is_accounts_page("https://accounts.google.com"));
  EXPECT_FALSE(is_accounts_page("https://accounts.google.com.evil.example/"));
  EXPECT_FALSE(is_accounts_page("http://accounts.google.com/"));
  EXPECT_TRUE(is_search_results_page("https://www.google.com/search?q=x"));
  EXPECT_FALSE(is_search_results_page("https://www.google.com/search"));
  EXPECT_FALSE(is_search_results_page("https://www.google.com/ai"));
}

TEST(AddressTests, SearchSiteOrigin) {
  for (auto address : {"https://www.google.com", "https://www.google.com/",
                       "https://www.google.com:443/search?q=1"}) {
    EXPECT_TRUE(is_search_site_origin(address)) << address;
  }
  for (auto address : {"http://www.google.com/", "https://www.google.com.evil.example/",
                       "https://www.google.community/", "https://accounts.google.com/",
                       "https://evil.example/https://www.google.com/", ""}) {
    EXPECT_FALSE(is_search_site_origin(address)) << address;
  }
}

TEST(SignInCookies, ExactNames) {
  for (auto name : {"SID", "__Secure-1PSID", "__Secure-3PSID"})
    EXPECT_TRUE(is_sign_in_cookie(name));
  for (auto name : {"SAPISID", "sid", "__Secure-3PSIDTS", "HSID", "SID ", ""}) {
    EXPECT_FALSE(is_sign_in_cookie(name)) << name;
  }
}

}  // namespace
}  // namespace tessivo
