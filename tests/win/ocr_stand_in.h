#pragma once
// The stand-in recogniser (tests/tools/win/fake_ocr, registered in the test prefix) scripted
// for one test through TESSIVO_FAKE_OCR (header only).

#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "../support/test_support.h"
#include "shell_fixtures.h"
#include "win/base/text.h"

namespace tessivo::win {

// What a reading ends with where Windows has no recogniser, as under plain Wine.
inline constexpr char kNoRecognizer[] =
    "Windows has no text recognition for the languages chosen in it.";

// The stand-in scripted for one test: TESSIVO_FAKE_OCR names the script while this lives, and
// the passes it saw are read back from its record.
class StandIn {
 public:
  explicit StandIn(nlohmann::json script) : dir_(test::windows_path(test::fresh_dir())) {
    script["record"] = narrow(record_path().native());
    test::write_file(script_path(), script.dump());
    variable_.emplace(L"TESSIVO_FAKE_OCR", script_path().native());
  }
  std::filesystem::path script_path() const { return dir_ / L"script.json"; }
  std::filesystem::path record_path() const { return dir_ / L"record.jsonl"; }
  std::vector<nlohmann::json> passes() const {
    std::vector<nlohmann::json> out;
    std::istringstream lines(test::read_file(record_path()));
    for (std::string line; std::getline(lines, line);) out.push_back(nlohmann::json::parse(line));
    return out;
  }

 private:
  std::filesystem::path dir_;
  std::optional<test::ScopedVariable> variable_;
};

}  // namespace tessivo::win
