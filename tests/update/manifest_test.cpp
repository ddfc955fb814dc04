#include "update/manifest.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "text/fill.h"

namespace tessivo {
namespace {

constexpr Version kCurrent{0, 2, 8};
constexpr std::string_view kDigest =
    "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08";

auto parse(std::string_view text, Version current = kCurrent) {
  return parse_manifest({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, current);
}

// A manifest for version {v} whose entry is {entry}.
std::string manifest(std::string_view version, std::string_view entry) {
  return fill(R"({"name": "Tessivo", "version": "{v}", "files": {"windows-x64": {entry}}})",
              {{"{v}", version}, {"{entry}", entry}});
}

std::string entry(std::string_view url, std::string_view sha, std::string_view size) {
  return fill(R"({"url": "{u}", "sha256": "{s}", "size": {n}})",
              {{"{u}", url}, {"{s}", sha}, {"{n}", size}});
}

const std::string kGoodEntry = entry("https://example.test/setup.exe", kDigest, "1234");

// A valid manifest of 0.3.0 whose "name" value is {name}.
std::string renamed(std::string_view name) {
  std::string text = manifest("0.3.0", kGoodEntry);
  text.replace(text.find("\"Tessivo\""), 9, name);
  return text;
}

TEST(Manifest, OffersANewerVersionsInstaller) {
  const auto result = parse(manifest("0.3.0", kGoodEntry));
  ASSERT_TRUE(result.has_value());
  ASSERT_TRUE(result->has_value());
  EXPECT_EQ(**result, (AvailableUpdate{{0, 3, 0}, "https://example.test/setup.exe",
                                       std::string(kDigest), 1234}));
}

TEST(Manifest, ArraysOfTheThreeValuesServeAsWell) {
  const std::string text = R"(["Tessivo", "1.0.0", {"windows-x64": ["https://a.test/x", ")" +
                           std::string(kDigest) + R"(", 7]}])";
  const auto result = parse(text);
  ASSERT_TRUE(result.has_value() && result->has_value());
  EXPECT_EQ((*result)->size, 7u);
  EXPECT_FALSE(parse(R"(["Tessivo", "1.0.0", {}, 4])").has_value());
  EXPECT_FALSE(parse(R"(["Tessivo", "1.0.0"])").has_value());
}

TEST(Manifest, StoresAnUpperCaseDigestInLowerCase) {
  std::string upper(kDigest);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const auto result = parse(manifest("0.3.0", entry("https://a.test/x", upper, "1")));
  ASSERT_TRUE(result.has_value() && result->has_value());
  EXPECT_EQ((*result)->sha256, kDigest);
}

TEST(Manifest, OffersNothingThatIsNotNewer) {
  for (const char* version : {"0.2.8", "0.2.7", "0.1.99", "0.0.0"}) {
    const auto result = parse(manifest(version, kGoodEntry));
    ASSERT_TRUE(result.has_value()) << version;
    EXPECT_FALSE(result->has_value()) << version;
  }
  // The entry is not looked at then, but its structure still counts.
  const auto bad_entry = parse(manifest("0.2.8", entry("http://a.test/x", "zz", "0")));
  ASSERT_TRUE(bad_entry.has_value());
  EXPECT_FALSE(bad_entry->has_value());
  EXPECT_FALSE(parse(manifest("0.2.8", R"({"url": "https://a.test/x", "sha256": "00"})")));
  EXPECT_FALSE(parse(R"({"name": "Tessivo", "version": "0.2.8", "files": {}})")->has_value());
}

TEST(Manifest, IgnoresUnknownKeysAndOtherWellFormedPlatforms) {
  const std::string text =
      R"({"name": "Tessivo", "notes": [1, {"a": null}], "version": "0.9.0", "files": {
          "linux-arm64": {"url": "ftp://x", "sha256": "short", "size": 0},
          "windows-x64": {"url": "https://a.test/x", "sha256": ")" +
      std::string(kDigest) + R"(", "size": 5, "signed": true}}})";
  const auto result = parse(text);
  ASSERT_TRUE(result.has_value() && result->has_value());
  EXPECT_EQ((*result)->size, 5u);
}

TEST(Manifest, RefusesDamage) {
  const std::string good(kDigest);
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"not json", "{\"name\": \"Tessivo\","},
      {"empty", ""},
      {"trailing text", manifest("0.3.0", kGoodEntry) + " x"},
      {"name in other case", renamed("\"tessivo\"")},
      {"name longer", renamed("\"Tessivo \"")},
      {"name not a string", renamed("1")},
      {"name missing", R"({"version": "0.3.0", "files": {"windows-x64": )" + kGoodEntry + "}}"},
      {"version not a version", manifest("0.3", kGoodEntry)},
      {"version a number", R"({"name": "Tessivo", "version": 3, "files": {}})"},
      {"files an array", R"({"name": "Tessivo", "version": "0.3.0", "files": []})"},
      {"duplicate top key", renamed(R"("Tessivo", "name": "Tessivo")")},
      {"duplicate entry key",
       manifest("0.3.0", R"({"url": "https://a.test/x", "url": "https://b.test/y", "sha256": ")" +
                             good + R"(", "size": 1})")},
      {"duplicate unknown key", renamed(R"("Tessivo", "x": {"k": 1, "k": 2})")},
      {"no windows entry", R"({"name": "Tessivo", "version": "0.3.0", "files": {}})"},
      {"other platform without size",
       R"({"name": "Tessivo", "version": "0.3.0", "files": {"windows-x64": )" + kGoodEntry +
           R"(, "mac": {"url": "https://a.test/m", "sha256": ")" + good + R"("}}})"},
      {"http address", manifest("0.3.0", entry("http://a.test/x", good, "1"))},
      {"address in capitals", manifest("0.3.0", entry("HTTPS://a.test/x", good, "1"))},
      {"size 0", manifest("0.3.0", entry("https://a.test/x", good, "0"))},
      {"size above 200 MiB", manifest("0.3.0", entry("https://a.test/x", good, "209715201"))},
      {"size negative", manifest("0.3.0", entry("https://a.test/x", good, "-1"))},
      {"size fractional", manifest("0.3.0", entry("https://a.test/x", good, "1.5"))},
      {"size a string", manifest("0.3.0", entry("https://a.test/x", good, "\"1\""))},
      {"size beyond 64 bits",
       manifest("0.3.0", entry("https://a.test/x", good, "18446744073709551616"))},
      {"digest of 63", manifest("0.3.0", entry("https://a.test/x", good.substr(1), "1"))},
      {"digest of 65", manifest("0.3.0", entry("https://a.test/x", good + "0", "1"))},
      {"digest with g", manifest("0.3.0", entry("https://a.test/x", "g" + good.substr(1), "1"))},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(parse(c.text).has_value()) << c.what;
  }
  EXPECT_TRUE(parse(manifest("0.3.0", entry("https://a.test/x", good, "209715200")))->has_value());
}

}  // namespace
}  // namespace tessivo
