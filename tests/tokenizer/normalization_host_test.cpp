// The normal forms against Unicode's own conformance file, NormalizationTest.txt of Debian's
// unicode-data package (the version the tables were generated from).
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/utf.h"
#include "tokenizer/normalization.h"

namespace tessivo::tokenizer {
namespace {

std::string read_test_file() {
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(
      popen("bzcat /usr/share/unicode/NormalizationTest.txt.bz2", "r"), pclose);
  if (!pipe) return {};
  std::string text;
  char buffer[65536];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0;)
    text.append(buffer, got);
  return text;
}

std::string field_text(const std::string& field) {
  std::istringstream in(field);
  std::string out;
  for (std::string hex; in >> hex;)
    append_utf8(out, static_cast<char32_t>(std::stoul(hex, nullptr, 16)));
  return out;
}

TEST(NormalizationConformance, EveryLineOfTheUnicodeTestFile) {
  const std::string file = read_test_file();
  ASSERT_FALSE(file.empty()) << "needs bzcat and Debian's unicode-data";
  std::istringstream lines(file);
  std::size_t checked = 0, failures = 0;
  for (std::string line; std::getline(lines, line) && failures < 10;) {
    if (line.empty() || line[0] == '#' || line[0] == '@') continue;
    std::vector<std::string> c;
    std::istringstream fields(line);
    for (std::string field; c.size() < 5 && std::getline(fields, field, ';');)
      c.push_back(field_text(field));
    ASSERT_EQ(c.size(), 5u) << line;
    const auto expect = [&](NormalForm form, const char* name, const std::string& expected,
                            std::initializer_list<int> sources) {
      for (const int source : sources) {
        if (normalize(c[source], form) == expected) continue;
        ++failures;
        ADD_FAILURE() << name << " of column " << source + 1 << ": " << line;
      }
    };
    expect(NormalForm::Nfc, "NFC", c[1], {0, 1, 2});
    expect(NormalForm::Nfc, "NFC", c[3], {3, 4});
    expect(NormalForm::Nfd, "NFD", c[2], {0, 1, 2});
    expect(NormalForm::Nfd, "NFD", c[4], {3, 4});
    expect(NormalForm::Nfkc, "NFKC", c[3], {0, 1, 2, 3, 4});
    expect(NormalForm::Nfkd, "NFKD", c[4], {0, 1, 2, 3, 4});
    ++checked;
  }
  EXPECT_GT(checked, 19000u);
}

}  // namespace
}  // namespace tessivo::tokenizer
