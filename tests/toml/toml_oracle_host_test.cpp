// Differential test of the TOML reader against npm smol-toml 1.9.1, which reads TOML 1.1.0:
// every document of tests/toml/corpus goes through tests/tools/toml_to_json and through
// tests/toml/smol_to_json.mjs, and both must agree on whether it is valid and, when it is,
// on every key, kind and value. The folder a document lies in (valid/ or invalid/) is what
// our reader must say; the oracle must say the same except for the documents listed below.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "../support/host_command.h"
#include "../support/test_support.h"

namespace tessivo {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

enum class Accepts { OursOnly, OracleOnly };

struct KnownDifference {
  const char* file;
  Accepts accepts;
  const char* why;
};

// Where the two readers part, each for a reason of the oracle's own.
constexpr KnownDifference known_differences[] = {
    {"invalid/integer-overflow-u64.toml", Accepts::OracleOnly,
     "with integersAsBigInt the oracle takes integers of any size; ours stop at 2^64-1"},
    {"invalid/integer-overflow-negative.toml", Accepts::OracleOnly,
     "the oracle's BigInt integers have no lower bound; ours stop at -2^63"},
    {"invalid/integer-overflow-hex.toml", Accepts::OracleOnly,
     "the oracle's BigInt integers have no bound in any base"},
    {"invalid/float-overflow.toml", Accepts::OracleOnly,
     "the oracle reads a float beyond the double range as Infinity"},
    {"invalid/float-overflow-negative.toml", Accepts::OracleOnly,
     "the oracle reads a float beyond the double range as -Infinity"},
    {"invalid/datetime-not-leap.toml", Accepts::OracleOnly,
     "the oracle's legacy Date rolls 29 February of a common year over into March"},
    {"invalid/datetime-century-not-leap.toml", Accepts::OracleOnly,
     "the oracle's legacy Date rolls 1900-02-29 over into March"},
    {"invalid/datetime-april-31.toml", Accepts::OracleOnly,
     "the oracle's legacy Date rolls 31 April over into May"},
    {"valid/datetimes-leap-second.toml", Accepts::OursOnly,
     "the oracle's Date refuses the leap second 60 that RFC 3339 and TOML allow"},
    {"valid/tables-implicit-then-dotted.toml", Accepts::OursOnly,
     "the oracle refuses a dotted key into a table that only stands as a header's parent"},
};

const KnownDifference* find_difference(const std::string& file) {
  for (const auto& difference : known_differences) {
    if (file == difference.file) return &difference;
  }
  return nullptr;
}

std::vector<std::string> corpus_files() {
  std::vector<std::string> files;
  for (const char* folder : {"valid", "invalid"}) {
    const fs::path dir = test::source_path("tests/toml/corpus") / folder;
    for (const auto& entry : fs::directory_iterator(dir)) {
      if (entry.path().extension() == ".toml") {
        files.push_back(std::string(folder) + "/" + entry.path().filename().string());
      }
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

using test::Outcome;
using test::run_with_input;

// Dates and times compared to the millisecond: the oracle's Date keeps no more, and always
// writes three digits of fraction.
std::string millisecond_form(const std::string& type, const std::string& text) {
  if (type == "date-local") return text;
  const std::size_t time_start = type == "time-local" ? 0 : text.find('T') + 1;
  const std::size_t seconds_end = time_start + 8;
  if (seconds_end > text.size()) return text;
  std::size_t fraction_end = seconds_end;
  std::string fraction;
  if (fraction_end < text.size() && text[fraction_end] == '.') {
    ++fraction_end;
    while (fraction_end < text.size() &&
           std::isdigit(static_cast<unsigned char>(text[fraction_end]))) {
      fraction += text[fraction_end++];
    }
  }
  fraction.resize(3, '0');
  return text.substr(0, seconds_end) + "." + fraction + text.substr(fraction_end);
}

bool same_float(const std::string& a, const std::string& b) {
  const double x = std::strtod(a.c_str(), nullptr);
  const double y = std::strtod(b.c_str(), nullptr);
  if (std::isnan(x) || std::isnan(y)) return std::isnan(x) && std::isnan(y);
  return x == y && std::signbit(x) == std::signbit(y);
}

bool is_leaf(const json& value) {
  return value.is_object() && value.size() == 2 && value.contains("type") &&
         value.contains("value") && value["type"].is_string() && value["value"].is_string();
}

// The first place where the two trees differ, or an empty text.
std::string difference(const json& ours, const json& oracle, const std::string& path) {
  if (is_leaf(ours) && is_leaf(oracle)) {
    const std::string type = ours["type"];
    const std::string a = ours["value"], b = oracle["value"];
    if (type != oracle["type"])
      return path + ": type " + type + " against " + std::string(oracle["type"]);
    bool same = a == b;
    if (type == "float") same = same_float(a, b);
    if (type.starts_with("datetime") || type.ends_with("-local")) {
      same = millisecond_form(type, a) == millisecond_form(type, b);
    }
    return same ? "" : path + ": " + a + " against " + b;
  }
  if (ours.is_array() && oracle.is_array()) {
    if (ours.size() != oracle.size()) return path + ": array lengths differ";
    for (std::size_t i = 0; i < ours.size(); ++i) {
      const std::string inner =
          difference(ours[i], oracle[i], path + "[" + std::to_string(i) + "]");
      if (!inner.empty()) return inner;
    }
    return "";
  }
  if (ours.is_object() && oracle.is_object() && !is_leaf(ours) && !is_leaf(oracle)) {
    for (const auto& [key, value] : ours.items()) {
      if (!oracle.contains(key)) return path + "." + key + ": only in ours";
      const std::string inner = difference(value, oracle[key], path + "." + key);
      if (!inner.empty()) return inner;
    }
    for (const auto& [key, value] : oracle.items()) {
      if (!ours.contains(key)) return path + "." + key + ": only in the oracle";
    }
    return "";
  }
  return path + ": " + ours.dump() + " against " + oracle.dump();
}

class TomlOracle : public ::testing::TestWithParam<std::string> {};

TEST_P(TomlOracle, AgreesWithSmolToml) {
  const std::string file = GetParam();
  const fs::path input = test::source_path("tests/toml/corpus") / file;
  const fs::path dir = test::fresh_dir();
  const Outcome ours = run_with_input(
      "'" + std::string(TESSIVO_BINARY_DIR) + "/tests/toml_to_json'", input, dir, "ours");
  const Outcome oracle =
      run_with_input("node '" + test::source_path("tests/toml/smol_to_json.mjs").string() + "'",
                     input, dir, "oracle");
  ASSERT_TRUE(ours.exit_code == 0 || ours.exit_code == 1) << ours.err;
  ASSERT_TRUE(oracle.exit_code == 0 || oracle.exit_code == 1)
      << "node did not run the oracle: " << oracle.err;

  const bool valid = file.starts_with("valid/");
  EXPECT_EQ(ours.exit_code == 0, valid) << ours.err;
  if (ours.exit_code == 1) {
    EXPECT_FALSE(ours.err.empty());
  }

  if (const KnownDifference* known = find_difference(file)) {
    const bool ours_accepts = known->accepts == Accepts::OursOnly;
    EXPECT_EQ(ours.exit_code == 0, ours_accepts) << known->why;
    EXPECT_EQ(oracle.exit_code == 0, !ours_accepts)
        << "listed as a difference but the oracle agrees now: " << known->why;
    return;
  }
  ASSERT_EQ(oracle.exit_code == 0, valid) << "oracle: " << oracle.err << "\nours: " << ours.err;
  if (!valid) return;
  const json a = json::parse(ours.out), b = json::parse(oracle.out);
  EXPECT_EQ(difference(a, b, "$"), "");
}

INSTANTIATE_TEST_SUITE_P(Corpus, TomlOracle, ::testing::ValuesIn(corpus_files()),
                         [](const auto& info) {
                           std::string name = info.param;
                           for (char& c : name) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

}  // namespace
}  // namespace tessivo
