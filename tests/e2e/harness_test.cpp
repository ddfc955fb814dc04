// The harness against a stand-in program, so that later end-to-end tests can trust it.
#include "harness.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace tessivo::e2e {
namespace {

std::filesystem::path stand_in() {
  return std::filesystem::path(TESSIVO_TOOLS_DIR) / "stand_in.exe";
}

TEST(Harness, PointsTheEnvironmentAtTheSandboxAndCollectsTheErrorStream) {
  const Sandbox box = Sandbox::create();
  auto p = Process::start(stand_in(), box);
  ASSERT_TRUE(p.has_value()) << p.error().text();
  const auto code = (*p)->wait_for_exit(30s);
  ASSERT_TRUE(code.has_value());
  EXPECT_EQ(*code, 0u);
  const std::string out = (*p)->error_output();
  // The stand-in writes in text mode: CR LF line ends.
  EXPECT_EQ(out, "APPDATA=" + box.appdata.string() + "\r\nLOCALAPPDATA=" +
                     box.localappdata.string() + "\r\nTEMP=" + box.temp.string() + "\r\n");
  EXPECT_EQ(box.appdata, box.root / "AppData" / "Roaming");
}

StartOptions with_argument(const wchar_t* arg) {
  StartOptions options;
  options.arguments.push_back(arg);
  return options;
}

TEST(Harness, ReadsAndClosesAMessageBox) {
  auto p = Process::start(stand_in(), Sandbox::create(), with_argument(L"--box"));
  ASSERT_TRUE(p.has_value()) << p.error().text();
  const auto box = (*p)->wait_for_message_box(30s);
  ASSERT_TRUE(box.has_value());
  EXPECT_EQ(box->caption, L"Tessivo");
  EXPECT_EQ(box->text, L"Stand-in is here.");
  EXPECT_EQ((*p)->wait_for_exit(30s), std::optional<DWORD>(3));
}

TEST(Harness, FindsAHiddenWindowAndEndsTheProgramWithIt) {
  auto p = Process::start(stand_in(), Sandbox::create(), with_argument(L"--window"));
  ASSERT_TRUE(p.has_value()) << p.error().text();
  HWND window = (*p)->wait_for_window(L"Tessivo.test.stand_in", 30s);
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(IsWindowVisible(window));
  EXPECT_EQ((*p)->find_window(L"Tessivo.test.none"), nullptr);
  PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ((*p)->wait_for_exit(30s), std::optional<DWORD>(0));
}

}  // namespace
}  // namespace tessivo::e2e
