// The upper-case table against Python's str.upper, code point by code point.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "../support/test_support.h"
#include "hotkey/upper_case.h"

namespace tessivo {
namespace {

TEST(UpperCase, EveryCodePointAsPythonHasIt) {
  const auto out = test::fresh_dir() / "upper.txt";
  const std::string command =
      "python3 -c \"import sys\n"
      "for c in range(0x110000):\n"
      "    if 0xD800 <= c <= 0xDFFF: continue\n"
      "    print(c, *(ord(u) for u in chr(c).upper()))\" > '" +
      out.string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  std::istringstream lines(test::read_file(out));
  std::string line;
  std::size_t checked = 0, wrong = 0;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::uint32_t c = 0, u = 0;
    fields >> c;
    std::u32string expected;
    while (fields >> u) expected += static_cast<char32_t>(u);
    ++checked;
    if (upper_case(static_cast<char32_t>(c)) != expected && ++wrong <= 10)
      ADD_FAILURE() << "U+" << std::hex << c;
  }
  EXPECT_EQ(checked, 0x110000u - 0x800u);
  EXPECT_EQ(wrong, 0u);
}

}  // namespace
}  // namespace tessivo
