#include "shell/command_line.h"

#include <gtest/gtest.h>

namespace tessivo {
namespace {

TEST(CommandLine, SplitsTheAssociatedCommand) {
  struct Case {
    const char* command;
    const char* program;
    const char* rest;
  } cases[] = {
      {"\"C:\\Program Files\\B\\b.exe\" --single \"%1\"", "C:\\Program Files\\B\\b.exe",
       "--single \"%1\""},
      {"  \"C:\\b.exe\"  ", "C:\\b.exe", ""},
      // Unquoted path with a blank: cut at the blank (the start then fails).
      {"C:\\Program Files\\b.exe %1", "C:\\Program", "Files\\b.exe %1"},
      {"b.exe", "b.exe", ""},
      {"\"unclosed quote %1", "\"unclosed", "quote %1"},
      {"\t", "", ""},
  };
  for (const Case& c : cases) {
    const ProgramAndArguments split = split_command(c.command);
    EXPECT_EQ(split.program, c.program) << c.command;
    EXPECT_EQ(split.rest, c.rest) << c.command;
  }
}

TEST(CommandLine, TheAddressTakesThePlaceOfPercentOneOrFollowsABlank) {
  const char* address = "file:///C:/T/q.html";
  EXPECT_EQ(browser_arguments("--single \"%1\"", address), "--single \"file:///C:/T/q.html\"");
  EXPECT_EQ(browser_arguments("%1 -- %1", address), "file:///C:/T/q.html -- file:///C:/T/q.html");
  EXPECT_EQ(browser_arguments("--new-window", address), "--new-window file:///C:/T/q.html");
  EXPECT_EQ(browser_arguments("", address), " file:///C:/T/q.html");
  EXPECT_EQ(browser_arguments("%2 %", address), "%2 % file:///C:/T/q.html");
}

}  // namespace
}  // namespace tessivo
