#include "query/google.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace tessivo {
namespace {

TEST(IsGoogleHost, Cases) {
  const struct {
    std::string_view host;
    bool google;
  } cases[] = {
      {"google.com", true},
      {"www.google.com", true},
      {"WWW.Google.COM", true},
      {"www.google.com:443", true},
      {"a.b.google.com", true},
      {"accounts.google.com:8080", true},
      {"notgoogle.com", false},
      {"google.com.evil.test", false},
      {"www.google.co", false},
      {".google.com", true},  // an empty label still lies under the domain
      {"", false},
      {":443", false},
      {"evil.test:google.com", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_google_host(c.host), c.google) << c.host;
}

TEST(IsGoogleHost, TheSitesAreGoogles) {
  for (auto host : {kSearchHost, kImageSearchHost, kLensHost, kAccountsHost}) {
    EXPECT_TRUE(is_google_host(host)) << host;
  }
}

TEST(GoogleHlCode, EveryLanguage) {
  const std::map<std::string, std::string> replaced = {
      {"zh", "zh-CN"}, {"pt", "pt-BR"}, {"he", "iw"}, {"nb", "no"}, {"fil", "tl"}};
  const char* const expected[kLanguageCount] = {
      "en", "zh-CN", "es", "ar", "fr", "ru", "hi", "pt-BR", "bn", "ja", "de", "id", "ur",
      "tr", "vi",    "ko", "it", "fa", "th", "pl", "uk",    "ms", "tl", "sw", "am", "my",
      "uz", "nl",    "ro", "kk", "az", "el", "hu", "cs",    "sv", "sr", "iw", "bg", "da",
      "fi", "sk",    "no", "ka", "hr", "hy", "sq", "lt",    "sl", "lv", "et"};
  for (Language i = 0; i < kLanguageCount; ++i) {
    EXPECT_EQ(google_hl_code(i), expected[i]) << LANGUAGES[i].code;
    const auto found = replaced.find(std::string(LANGUAGES[i].code));
    if (found == replaced.end()) EXPECT_EQ(google_hl_code(i), LANGUAGES[i].code);
  }
}

}  // namespace
}  // namespace tessivo
