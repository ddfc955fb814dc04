#include "licenses/licenses.h"

#include <gtest/gtest.h>
#include <libdeflate.h>
#include <pcre2.h>
#include <sodium.h>
#include <zlib.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "../support/test_support.h"

namespace tessivo {
namespace {

using nlohmann::json;

// The download sources' versions: ONNX Runtime's release and the model's pinned revision.
// They stand here until the model downloads' table is in the tree; then they come from it.
constexpr std::string_view kRuntimeVersion = "1.31.0";
constexpr std::string_view kModelRevision = "7ffa9a043d54d1be65afb281eddf0ffbe629385b";

const std::string_view kUnicode = "Unicode Character Database";
const char* const kUnicodeTables[] = {"src/hotkey/upper_case_table.inc",
                                      "src/ocr/alphabetic_table.inc",
                                      "src/tokenizer/normalization_table.inc"};

json built_in_list() {
  return json::parse(test::read_file(test::source_path("data/licenses/components.json")));
}

std::string dotted(int major, int minor, int patch) {
  return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
}

#ifdef _WIN32
// Debian's MinGW build of GCC calls itself "12-posix", so its minor and patch macros say 0;
// libstdc++'s release date tells the release apart. Each GCC release the build has used:
struct GccRelease {
  long date;
  std::string_view version;
};
constexpr GccRelease kGccReleases[] = {{20220819, "12.2.0"}};

std::string gcc_version() {
  for (const GccRelease& release : kGccReleases) {
    if (release.date == __GLIBCXX__ && release.version.starts_with(std::to_string(__GNUC__) + "."))
      return std::string(release.version);
  }
  return "the GCC " + std::to_string(__GNUC__) + " of " + std::to_string(__GLIBCXX__) +
         ", not in kGccReleases";
}
#endif

struct Compiled {
  std::string name;
  std::string version;
};

// What each library's own header says of the build this test is compiled against.
std::vector<Compiled> compiled_versions() {
  std::string pcre2_minor = std::to_string(PCRE2_MINOR);
  if (pcre2_minor.size() < 2) pcre2_minor.insert(0, "0");
  std::vector<Compiled> rows = {
      {"libdeflate", LIBDEFLATE_VERSION_STRING},
      {"libsodium", SODIUM_VERSION_STRING},
      {"nlohmann/json", dotted(NLOHMANN_JSON_VERSION_MAJOR, NLOHMANN_JSON_VERSION_MINOR,
                               NLOHMANN_JSON_VERSION_PATCH)},
      {"PCRE2", std::to_string(PCRE2_MAJOR) + "." + pcre2_minor},
      {"zlib", ZLIB_VERSION},
  };
#ifdef _WIN32
  const std::string mingw =
      dotted(__MINGW64_VERSION_MAJOR, __MINGW64_VERSION_MINOR, __MINGW64_VERSION_BUGFIX);
  rows.push_back({"GCC runtime libraries (libstdc++, libgcc)", gcc_version()});
  rows.push_back({"MinGW-w64 runtime", mingw});
  rows.push_back({"winpthreads", mingw});
#endif
  return rows;
}

// Rows whose version no header states: Ryu is the revision GCC's libstdc++ merged.
const std::set<std::string> kWithoutVersionMacro = {"Ryu (in libstdc++)"};
#ifndef _WIN32
// Parts of the Windows program only; the host links Debian's shared runtime instead.
const std::set<std::string> kWindowsOnly = {"GCC runtime libraries (libstdc++, libgcc)",
                                            "MinGW-w64 runtime", "winpthreads",
                                            "Ryu (in libstdc++)"};
#endif

// The version a generated table names on its first line ("... from Unicode 15.0.0; ...").
std::string table_unicode_version(const char* table) {
  const std::string text = test::read_file(test::source_path(table));
  const std::string first = text.substr(0, text.find('\n'));
  const std::string marker = "from Unicode ";
  const auto at = first.find(marker);
  if (at == std::string::npos) return {};
  const auto start = at + marker.size();
  return first.substr(start, first.find_first_not_of("0123456789.", start) - start);
}

TEST(Licenses, EveryBuiltInVersionIsWhatIsCompiledIn) {
  const json list = built_in_list();
  std::set<std::string> checked;
  for (const Compiled& row : compiled_versions()) {
    const auto& components = list.at("components");
    const auto found = std::find_if(components.begin(), components.end(),
                                    [&](const json& c) { return c.at("name") == row.name; });
    if (found == components.end()) {
      ADD_FAILURE() << row.name << " is compiled in and has no row";
      continue;
    }
    EXPECT_EQ(found->at("version"), row.version) << row.name;
    checked.insert(row.name);
  }

  std::set<std::string> wanted_unicode, listed_unicode;
  for (const char* table : kUnicodeTables) {
    const std::string version = table_unicode_version(table);
    EXPECT_FALSE(version.empty()) << table;
    wanted_unicode.insert(version);
  }
  for (const json& c : list.at("components")) {
    if (c.at("name") == kUnicode) listed_unicode.insert(c.at("version").get<std::string>());
  }
  EXPECT_EQ(listed_unicode, wanted_unicode);
  checked.insert(std::string(kUnicode));

  // A row added later must be checked here too, or say why it cannot be.
  for (const json& c : list.at("components")) {
    const std::string name = c.at("name");
    if (c.contains("downloaded") || checked.contains(name) || kWithoutVersionMacro.contains(name))
      continue;
#ifndef _WIN32
    if (kWindowsOnly.contains(name)) continue;
#endif
    ADD_FAILURE() << name << " has a version nothing here checks";
  }
}

TEST(Licenses, DownloadedRowsAreTheDownloadSources) {
  const json list = built_in_list();
  std::vector<std::pair<std::string, std::string>> downloaded;
  for (const json& c : list.at("components")) {
    if (!c.contains("downloaded")) continue;
    EXPECT_EQ(c.at("downloaded"), true) << c.at("name");
    downloaded.emplace_back(c.at("name"), c.at("version"));
  }
  const std::vector<std::pair<std::string, std::string>> sources = {
      {"ONNX Runtime", std::string(kRuntimeVersion)},
      {"OpenAI Privacy Filter", std::string(kModelRevision.substr(0, 7))},
  };
  EXPECT_EQ(downloaded, sources);
}

TEST(Licenses, EveryIndexPointsAtATextAndEveryTextIsUsed) {
  const json list = built_in_list();
  const json& texts = list.at("texts");
  ASSERT_TRUE(texts.is_array());
  std::vector<bool> used(texts.size(), false);
  for (const json& c : list.at("components")) {
    SCOPED_TRACE(c.dump());
    for (const char* member : {"name", "version", "license", "url"})
      EXPECT_TRUE(c.at(member).is_string()) << member;
    EXPECT_FALSE(c.at("name").get<std::string>().empty());
    EXPECT_FALSE(c.at("license").get<std::string>().empty());
    EXPECT_TRUE(c.at("url").get<std::string>().starts_with("https://"));
    const json& own = c.at("texts");
    ASSERT_TRUE(own.is_array());
    EXPECT_GE(own.size(), 1u);
    EXPECT_LE(own.size(), 3u);
    for (const json& index : own) {
      ASSERT_TRUE(index.is_number_unsigned());
      ASSERT_LT(index.get<std::size_t>(), texts.size());
      used[index.get<std::size_t>()] = true;
    }
  }
  for (std::size_t i = 0; i < texts.size(); ++i) {
    EXPECT_TRUE(used[i]) << "text " << i << " belongs to no component";
    ASSERT_TRUE(texts[i].is_string());
    EXPECT_FALSE(texts[i].get<std::string>().empty()) << "text " << i;
  }
}

TEST(Licenses, MessageCarriesTheListAndTheProgramsLicence) {
  const json message = licenses_message();
  std::vector<std::string> members;
  for (const auto& [key, value] : message.items()) members.push_back(key);
  EXPECT_EQ(members, (std::vector<std::string>{"components", "license", "texts", "type"}));
  EXPECT_EQ(message.at("type"), "licenses");
  const json list = built_in_list();
  EXPECT_EQ(message.at("components"), list.at("components"));
  EXPECT_EQ(message.at("texts"), list.at("texts"));
  const std::string license = test::read_file(test::source_path("LICENSE"));
  EXPECT_EQ(message.at("license"), license);
  EXPECT_TRUE(license.starts_with("MIT License\n\nCopyright (c) 2026 the Tessivo authors\n"));
  // Every text is well-formed UTF-8: the strict writer takes the whole message.
  EXPECT_NO_THROW((void)message.dump());
  EXPECT_EQ(message.dump(-1, ' ', false, json::error_handler_t::replace), message.dump());
}

TEST(Licenses, AnUnreadableListGivesTypeAndLicenceOnly) {
  const std::string whole = test::read_file(test::source_path("data/licenses/components.json"));
  const std::string cases[] = {
      "",
      "not JSON",
      whole.substr(0, whole.size() / 2),
      "[]",
      R"({"components": []})",
      R"({"texts": []})",
      R"({"components": {}, "texts": []})",
      R"({"components": [], "texts": "MIT"})",
      "{\"components\": [], \"texts\": [\"\xff\"]}",
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text.substr(0, 60));
    const json message = licenses_message(text, "Our licence");
    EXPECT_EQ(message, json({{"type", "licenses"}, {"license", "Our licence"}}));
  }
  const json readable = licenses_message(R"({"components": [{"name": "x"}], "texts": ["t"],
                                            "extra": 1})",
                                         "Our licence");
  EXPECT_EQ(readable, json({{"type", "licenses"},
                            {"license", "Our licence"},
                            {"components", json::array({{{"name", "x"}}})},
                            {"texts", {"t"}}}));
}

}  // namespace
}  // namespace tessivo
