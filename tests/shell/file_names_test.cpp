#include "shell/file_names.h"

#include <gtest/gtest.h>

#include <set>

namespace tessivo {
namespace {

constexpr LocalTime kMorning{2024, 3, 7, 9, 5, 3};

TEST(FileNames, TemplatesExpand) {
  const std::pair<const char*, const char*> cases[] = {
      {"Screenshot {date} {time}", "Screenshot 2024-03-07 09-05-03"},
      {"{time}/{time}", "09-05-03-09-05-03"},
      {"a/b:c", "a-b-c"},
      {"  x \t", "x"},
      {"\u3000x\u00A0", "x"},                          // Unicode white space is trimmed too
      {"{Date} { date } {x}", "{Date} { date } {x}"},  // not placeholders
      {"\\/:*?\"<>|", "---------"},
      {"   ", ""},
      {"Bild\u00E4 {date}", "Bild\u00E4 2024-03-07"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(expand_name_template(in, kMorning), out) << in;
  EXPECT_EQ(expand_name_template("{date}", {999, 12, 31, 23, 59, 58}), "0999-12-31");
}

TEST(FileNames, UniqueNameCountsFromTwo) {
  struct Case {
    std::set<std::string> present;
    const char* stem;
    const char* expected;
  } cases[] = {
      {{}, "picture", "picture.png"},
      {{"picture.png"}, "picture", "picture (2).png"},
      {{"picture.png", "picture (2).png"}, "picture", "picture (3).png"},
      {{"picture (2).png"}, "picture", "picture.png"},
      {{".png"}, "", " (2).png"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> asked;
    const std::string name = unique_file_name(c.stem, "png", [&](std::string_view n) {
      asked.emplace_back(n);
      return c.present.contains(std::string(n));
    });
    EXPECT_EQ(name, c.expected);
    EXPECT_EQ(asked.back(), c.expected);  // the answer was itself tested
  }
}

}  // namespace
}  // namespace tessivo
