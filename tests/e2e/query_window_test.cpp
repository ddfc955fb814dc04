// Queries in the program's own browser windows, watched from outside: a copy of tessivo.exe in
// the sandbox with the stand-in WebView2Loader.dll beside it, whose pages answer every script
// with the reports the test wrote into a file.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>

#include "../support/test_support.h"
#include "../support/win_screen.h"
#include "harness.h"
#include "pattern_window.h"
#include "pictures.h"

using namespace std::chrono_literals;

namespace tessivo::e2e {
namespace {

namespace fs = std::filesystem;
using namespace test;

constexpr RECT kPattern{400, 200, 1300, 800};
constexpr RECT kSelected{650, 350, 850, 460};
constexpr POINT kOverNothing{100, 100};
const fs::path kFakeDll = fs::path(TESSIVO_TOOLS_DIR) / "fake-webview" / "WebView2Loader.dll";

std::wstring text_of(HWND window) {
  wchar_t text[512]{};
  SendMessageTimeoutW(window, WM_GETTEXT, 512, LPARAM(text), SMTO_ABORTIFHUNG, 2000, nullptr);
  return text;
}

bool apart(const RECT& a, const RECT& b) {
  RECT common{};
  return !IntersectRect(&common, &a, &b);
}

class QueryWindows : public ::testing::Test {
 protected:
  // The program starts with the pages' reports in place.
  void start(std::string_view reports) {
    write_file(box_.root / "reports.txt", reports);
    const fs::path folder = box_.root / "program";
    fs::create_directories(folder);
    fs::copy_file(fs::path(TESSIVO_PROGRAM), folder / "tessivo.exe",
                  fs::copy_options::overwrite_existing);
    fs::copy_file(kFakeDll, folder / "WebView2Loader.dll", fs::copy_options::overwrite_existing);
    SetCursorPos(kOverNothing.x, kOverNothing.y);
    auto pattern = start_pattern_window(box_, kPattern);
    ASSERT_TRUE(pattern) << pattern.error().text();
    pattern_ = std::move(*pattern);
    StartOptions options;
    options.environment[L"TESSIVO_FAKE_WEBVIEW_REPORTS"] =
        (box_.root / "reports.txt").make_preferred().native();
    options.environment[L"TESSIVO_FAKE_WEBVIEW_LOG"] =
        (box_.root / "webview.log").make_preferred().native();
    // Settings on disk: no first-run chain puts its windows over the pattern.
    auto ready =
        start_with_settings(folder / "tessivo.exe", box_, Settings::default_for(0), options);
    ASSERT_TRUE(ready) << ready.error().text();
    program_ = std::move(ready->process);
    main_ = ready->main;
    overlay_ = ready->overlay;
    // The spare window has loaded its page: a query takes it.
    ASSERT_TRUE(
        pump_until([] { return FindWindowW(L"Tessivo.browser", nullptr) != nullptr; }, 20s));
    pump_for(500ms);
    const POINT via{(kSelected.left + kSelected.right) / 2, (kSelected.top + kSelected.bottom) / 2};
    ASSERT_EQ(freeze_and_select(*program_, overlay_, kSelected, via, kOverNothing), "");
  }

  void TearDown() override {
    if (!program_) return;
    if (HasFailure()) {
      const fs::path log = box_.root / "webview.log";
      ADD_FAILURE() << "the fake's log:\n"
                    << (fs::exists(log) ? read_file(log) : "(none)")
                    << "\nthe program's error stream:\n"
                    << program_->error_output();
    }
    if (IsWindowVisible(overlay_)) send_key(VK_ESCAPE);
    pump_until([&] { return !IsWindowVisible(overlay_); }, 10s);
    ASSERT_TRUE(PostMessageW(main_, WM_CLOSE, 0, 0));
    EXPECT_EQ(program_->wait_for_exit(30s), std::optional<DWORD>(0)) << program_->error_output();
  }

  Sandbox box_ = Sandbox::create();
  std::unique_ptr<Process> pattern_;
  std::unique_ptr<Process> program_;
  HWND main_ = nullptr;
  HWND overlay_ = nullptr;
};

TEST_F(QueryWindows, AnAnswerButtonShowsGooglesAnswerInTheCard) {
  ASSERT_NO_FATAL_FAILURE(
      start("wait 1500\npartial:The picture\nwait 300\n"
            "answer:The picture shows\\na pattern."));
  send_key('T');
  HWND card = nullptr;
  ASSERT_TRUE(
      pump_until([&] { return (card = FindWindowW(L"Tessivo.card", nullptr)) != nullptr; }, 20s));
  const HWND text_box = FindWindowExW(card, nullptr, L"EDIT", nullptr);
  ASSERT_TRUE(text_box);
  EXPECT_TRUE(pump_until([&] { return text_of(text_box) == L"Google is thinking\u2026"; }, 5s));
  RECT r{};
  GetWindowRect(card, &r);
  EXPECT_TRUE(apart(r, kSelected));
  ASSERT_TRUE(
      pump_until([&] { return text_of(text_box) == L"The picture shows\r\na pattern."; }, 20s))
      << std::string(text_of(text_box).begin(), text_of(text_box).end());
  EXPECT_TRUE(IsWindowVisible(card));
  ASSERT_TRUE(pump_until([&] { return GetForegroundWindow() == card; }, 5s));
  send_keys({VK_CONTROL, 'C'});
  EXPECT_TRUE(pump_until(
      [] { return clipboard_unicode_text() == L"The picture shows\r\na pattern."; }, 5s));
  send_key(VK_ESCAPE);
  EXPECT_TRUE(pump_until([] { return !FindWindowW(L"Tessivo.card", nullptr); }, 10s));
}

TEST_F(QueryWindows, AChatButtonShowsItsWindowBesideTheSelection) {
  ASSERT_NO_FATAL_FAILURE(start("sent"));
  send_key('G');
  const std::wstring title = L"Who or what is in the picture? Explain. \u2014 Tessivo";
  HWND window = nullptr;
  ASSERT_TRUE(pump_until(
      [&] {
        window = FindWindowW(L"Tessivo.browser", title.c_str());
        return window && IsWindowVisible(window);
      },
      20s));
  RECT r{};
  GetWindowRect(window, &r);
  EXPECT_TRUE(apart(r, kSelected));
}

TEST_F(QueryWindows, AFailureReportPutsThePictureOnTheClipboardAndSaysWhere) {
  ASSERT_NO_FATAL_FAILURE(start("The question field wasn't found."));
  send_key('G');
  std::string line;
  ASSERT_TRUE(pump_until(
      [&] {
        const std::string out = program_->error_output();
        const auto at = out.find("Ask Google: The question field wasn't found.");
        if (at == std::string::npos) return false;
        line = out.substr(at, out.find('\n', at) - at);
        return true;
      },
      20s));
  if (line.ends_with('\r')) line.pop_back();
  EXPECT_EQ(line,
            "Ask Google: The question field wasn't found. The screenshot is in the clipboard: "
            "paste it into the question field (Ctrl+V) and press Enter.");
  const auto dib = clipboard_dib();
  ASSERT_TRUE(dib);
  EXPECT_EQ(dib->header.biWidth, kSelected.right - kSelected.left);
  EXPECT_EQ(dib->header.biHeight, kSelected.bottom - kSelected.top);
  EXPECT_EQ(pattern_mismatch(dib->picture, {kSelected.left, kSelected.top}), "");
}

}  // namespace
}  // namespace tessivo::e2e
