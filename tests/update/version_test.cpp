#include "update/version.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tessivo {
namespace {

TEST(Version, ParsesOnlyThreePlainNumbers) {
  struct Case {
    std::string text;
    std::optional<Version> expected;
  };
  const Case cases[] = {
      {"1.2.3", Version{1, 2, 3}},
      {"0.0.0", Version{0, 0, 0}},
      {"18446744073709551615.0.10", Version{UINT64_MAX, 0, 10}},
      {"1.2", std::nullopt},
      {"1.2.3.4", std::nullopt},
      {"1.2.", std::nullopt},
      {".1.2", std::nullopt},
      {"1..2", std::nullopt},
      {"1.02.3", std::nullopt},
      {"00.1.2", std::nullopt},
      {"v1.2.3", std::nullopt},
      {"1.2.3-beta", std::nullopt},
      {" 1.2.3", std::nullopt},
      {"1.2.3 ", std::nullopt},
      {"+1.2.3", std::nullopt},
      {"1.-2.3", std::nullopt},
      {"1.2.100000000000000000000", std::nullopt},  // 21 digits
      {"1.2.18446744073709551616", std::nullopt},   // 2^64
      {"", std::nullopt},
      {"1.2.\xD9\xA3", std::nullopt},  // a non-ASCII digit
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parse_version(c.text), c.expected) << c.text;
  }
}

TEST(Version, OrdersNumbersNotTexts) {
  EXPECT_GT(*parse_version("0.10.0"), *parse_version("0.9.9"));
  EXPECT_GT(*parse_version("1.0.0"), *parse_version("0.99.99"));
  EXPECT_GT(*parse_version("0.2.10"), *parse_version("0.2.9"));
  EXPECT_EQ(*parse_version("0.2.8"), (Version{0, 2, 8}));
}

TEST(Version, WritesTheTextItWasReadFrom) {
  for (const char* text : {"0.2.8", "10.0.1", "18446744073709551615.1.0"}) {
    EXPECT_EQ(version_text(*parse_version(text)), text);
  }
  EXPECT_EQ(version_text(current_version()), TESSIVO_VERSION);
}

}  // namespace
}  // namespace tessivo
