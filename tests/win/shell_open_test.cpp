// Opening pages, files and folders through the real shell, with a stand-in browser
// registered for https.
// ctest: desktop
#include <gtest/gtest.h>
#include <windows.h>

#include "../support/test_support.h"
#include "../support/win_browser.h"
#include "shell/address.h"
#include "shell_fixtures.h"
#include "win/base/handles.h"
#include "win/base/text.h"
#include "win/shell/open.h"
#include "win/shell/paths.h"

namespace tessivo::win {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

fs::path recorder() {
  return test::windows_path(fs::path(TESSIVO_BINARY_DIR) / "tests" / "record_arguments.exe");
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

// The one query page in the folder.
std::optional<fs::path> query_page(const fs::path& folder) {
  std::optional<fs::path> found;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::wstring name = entry.path().filename().native();
    if (name.starts_with(L"query-") && name.ends_with(L".html")) found = entry.path();
  }
  return found;
}

struct BrowserCase {
  const wchar_t* arguments;  // after the recorder and its output file
  std::vector<std::string> (*expected)(const std::string& address);
};

TEST(OpenInDefaultBrowser, TheRegisteredBrowserGetsThePagesFileAddress) {
  const BrowserCase cases[] = {
      {L" --single-argument \"%1\"",
       [](const std::string& a) {
         return std::vector<std::string>{"--single-argument", a};
       }},
      {L" --new-window",
       [](const std::string& a) {
         return std::vector<std::string>{"--new-window", a};
       }},
  };
  for (const BrowserCase& c : cases) {
    const fs::path root = test::windows_path(test::fresh_dir()) / L"temp with blank";
    ASSERT_TRUE(CreateDirectoryW(root.c_str(), nullptr));
    test::ScopedVariable tmp(L"TMP", root.native()), temp(L"TEMP", root.native());
    const fs::path output = root / L"arguments.txt";
    const test::SchemeCommand handler(
        L"https", L"\"" + recorder().native() + L"\" \"" + output.native() + L"\"" + c.arguments);
    // An old page goes in the same call; the new one survives its clean-up.
    const fs::path folder = root / L"Tessivo";
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    test::write_file(folder / L"query-1.html", "old");
    ASSERT_TRUE(test::age_file(folder / L"query-1.html", 61));

    const auto opened = open_in_default_browser("<p>hello</p>");
    ASSERT_TRUE(opened) << opened.error().text();
    ASSERT_TRUE(test::wait_until([&] { return fs::exists(output); }, 20s)) << "no browser ran";
    EXPECT_FALSE(fs::exists(folder / L"query-1.html"));
    const auto page = query_page(folder);
    ASSERT_TRUE(page);
    EXPECT_EQ(test::read_file(*page), "<p>hello</p>");
    const std::string address = file_address(narrow(page->native()));
    EXPECT_NE(address.find("temp%20with%20blank/Tessivo/query-"), std::string::npos) << address;
    EXPECT_EQ(lines_of(test::read_file(output)), c.expected(address));
  }
}

// Without a test's own command, the prefix's stand-in records web addresses: no browser of
// the machine ever starts.
TEST(ShellOpen, AWebAddressReachesThePrefixsStandInBrowser) {
  const test::BrowserLog log;
  const std::string address = "https://stand-in.test/page?q=a%20b";
  const auto opened = shell_open(address);
  ASSERT_TRUE(opened) << opened.error().text();
  ASSERT_TRUE(test::wait_until([&] { return !log.openings().empty(); }, 20s)) << "nothing opened";
  EXPECT_EQ(log.openings(), std::vector<std::string>{address});
}

TEST(ShellOpen, AFailureNamesTheTarget) {
  const std::string target = "Z:\\no\\such\\folder\\tessivo.nothing";
  const auto opened = shell_open(target);
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error().text(), "Windows couldn't open " + target + ".");
}

TEST(OpenFolderAndSelect, AMissingFileCannotBeShown) {
  const fs::path missing = test::windows_path(test::fresh_dir()) / L"gone.png";
  const auto shown = open_folder_and_select(missing);
  ASSERT_FALSE(shown);
  EXPECT_EQ(shown.error().text(), "Windows couldn't open " + narrow(missing.native()) + ".");
}

}  // namespace
}  // namespace tessivo::win
