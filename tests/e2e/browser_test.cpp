// The browser side of tessivo.exe itself on the stand-in WebView2: a copy of the program in the
// test's sandbox with the fake WebView2Loader.dll beside it (or the fake registered as an
// installed runtime), whose calls the fake logs as JSON lines and whose events the test raises
// through the fake's own window. Web addresses reach the prefix's recorded https handler; no
// test reaches a real host.
#include <gtest/gtest.h>
#include <windows.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "../support/test_support.h"
#include "../support/win_browser.h"
#include "../support/win_screen.h"
#include "fake_loader.h"
#include "harness.h"
#include "settings/file_text.h"
#include "win/base/handles.h"
#include "win/base/text.h"
#include "win/webview/environment.h"
#include "win/webview/loader.h"

using namespace std::chrono_literals;

namespace tessivo::e2e {
namespace {

namespace fs = std::filesystem;
using namespace test;
using nlohmann::json;

const std::string kAiMode = "https://www.google.com/ai";

class BrowserProgram : public ::testing::Test {
 protected:
  fs::path copy_program(bool with_loader) { return e2e::copy_program(box_, with_loader); }

  void start(const fs::path& program) {
    // Start-up deletes the old recordings just after it registered the hotkey: once this
    // folder is gone the hotkey is the program's.
    const fs::path recordings = box_.temp / "Tessivo" / "recordings";
    fs::create_directories(recordings);
    // Settings on disk: no first-run chain puts its windows in the way.
    fs::create_directories(box_.appdata / "Tessivo");
    write_file(box_.appdata / "Tessivo" / "settings.toml",
               settings_file_text(Settings::default_for(0)));
    StartOptions options;
    options.environment[L"TESSIVO_FAKE_WEBVIEW_LOG"] = log_path().native();
    auto started = Process::start(program, box_, options);
    ASSERT_TRUE(started) << started.error().text();
    program_ = std::move(*started);
    main_ = program_->wait_for_window(L"Tessivo.main", 30s);
    ASSERT_NE(main_, nullptr) << program_->error_output();
    ASSERT_TRUE(pump_until([&] { return !fs::exists(recordings); }, 30s));
  }

  void TearDown() override {
    if (!program_) return;
    if (HasFailure()) ADD_FAILURE() << fake_failure_report(log_path(), *program_);
    ASSERT_TRUE(PostMessageW(main_, WM_CLOSE, 0, 0));
    EXPECT_EQ(program_->wait_for_exit(30s), std::optional<DWORD>(0)) << program_->error_output();
    EXPECT_TRUE(program_->message_boxes().empty());
  }

  fs::path log_path() const { return (box_.root / "webview.log").make_preferred(); }
  std::vector<json> log() const { return read_fake_log(log_path()); }
  std::vector<json> calls(const std::string& name) const {
    std::vector<json> out;
    for (const json& line : log()) {
      if (line.value("call", "") == name) out.push_back(line);
    }
    return out;
  }
  bool logged_within(const std::string& name, std::chrono::milliseconds timeout,
                     std::size_t at_least = 1) {
    return pump_until([&] { return calls(name).size() >= at_least; }, timeout);
  }
  // A command to the fake inside the program; whether it was carried out.
  bool command(const json& what) { return command_fake(*program_, what); }
  std::string data_folder() const {
    return win::narrow((box_.localappdata / "Tessivo" / "browser").native());
  }
  void open_and_close_the_editor() {
    const HWND overlay = program_->wait_for_window(L"Tessivo.overlay", 30s);
    ASSERT_NE(overlay, nullptr);
    send_key(VK_SNAPSHOT);
    ASSERT_TRUE(pump_until([&] { return IsWindowVisible(overlay) != FALSE; }, 20s))
        << program_->error_output();
    // Esc reaches the editor only once it has the keyboard.
    ASSERT_TRUE(pump_until([&] { return GetForegroundWindow() == overlay; }, 10s));
    send_key(VK_ESCAPE);
    ASSERT_TRUE(pump_until([&] { return !IsWindowVisible(overlay); }, 10s));
  }
  // The environment the program created, as the fake saw it.
  void expect_our_environment() {
    ASSERT_TRUE(logged_within("CreateCoreWebView2EnvironmentWithOptions", 30s))
        << program_->error_output();
    const auto created = calls("CreateCoreWebView2EnvironmentWithOptions");
    EXPECT_EQ(created.size(), 1u);
    EXPECT_EQ(created.front()["detail"],
              data_folder() + " | " + win::narrow(win::kBrowserArguments));
    EXPECT_EQ(win::narrow(win::kBrowserArguments).size(), 158u);
    EXPECT_TRUE(fs::is_directory(box_.localappdata / "Tessivo" / "browser"));
  }
  // The hidden spare window, navigated to the AI Mode address.
  HWND expect_the_spare_window() {
    EXPECT_TRUE(logged_within("Navigate", 30s)) << program_->error_output();
    const auto navigated = calls("Navigate");
    if (navigated.empty()) return nullptr;
    EXPECT_EQ(navigated.front()["detail"], kAiMode);
    EXPECT_EQ(navigated.front()["class"], "Tessivo.browser");
    const HWND spare = program_->find_window(L"Tessivo.browser");
    EXPECT_NE(spare, nullptr);
    EXPECT_EQ(std::uintptr_t(navigated.front().value("window", std::uintptr_t{0})),
              std::uintptr_t(spare));
    EXPECT_FALSE(IsWindowVisible(spare));
    return spare;
  }

  Sandbox box_ = Sandbox::create();
  std::unique_ptr<Process> program_;
  HWND main_ = nullptr;
};

TEST_F(BrowserProgram, BesideTheFakeLoaderOneEnvironmentServesAPreWarmedSpareWindow) {
  BrowserLog browser;
  ASSERT_NO_FATAL_FAILURE(start(copy_program(true)));
  ASSERT_NO_FATAL_FAILURE(expect_our_environment());
  EXPECT_EQ(log().front(), (json{{"entry", "loader"}}));
  expect_the_spare_window();
  // The start-up sign-in question, through the spare window's cookie manager.
  ASSERT_TRUE(logged_within("GetCookies", 30s));
  EXPECT_EQ(calls("GetCookies").front()["detail"], "https://www.google.com/");
  // Its AI Mode page has loaded (the program read the document's address): it is fresh, and
  // the hotkey's editor does not reload it.
  ASSERT_TRUE(logged_within("get_Source", 30s));
  ASSERT_NO_FATAL_FAILURE(open_and_close_the_editor());
  pump_for(1s);
  EXPECT_EQ(calls("Navigate").size(), 1u);
  EXPECT_EQ(calls("CreateCoreWebView2EnvironmentWithOptions").size(), 1u);

  // A page's window.open reaches the default browser; a file address opens nothing.
  ASSERT_TRUE(command({{"command", "new-window"},
                       {"class", "Tessivo.browser"},
                       {"uri", "https://example.org/popup?from=page"}}));
  ASSERT_TRUE(pump_until([&] { return !browser.openings().empty(); }, 20s));
  EXPECT_EQ(browser.openings(), (std::vector<std::string>{"https://example.org/popup?from=page"}));
  ASSERT_TRUE(command({{"command", "new-window"},
                       {"class", "Tessivo.browser"},
                       {"uri", "file:///C:/windows/notepad.exe"}}));
  // An outside link the user follows: cancelled, and in the default browser.
  ASSERT_TRUE(command({{"command", "navigation"},
                       {"class", "Tessivo.browser"},
                       {"uri", "https://example.org/result"},
                       {"user", true}}));
  ASSERT_TRUE(pump_until([&] { return browser.openings().size() >= 2; }, 20s));
  pump_for(1s);
  EXPECT_EQ(browser.openings(), (std::vector<std::string>{"https://example.org/popup?from=page",
                                                          "https://example.org/result"}));
  std::vector<json> events;
  for (const json& line : log()) {
    if (line.contains("event")) events.push_back(line);
  }
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0]["handled"], true);
  EXPECT_EQ(events[1]["handled"], true);  // no window opens inside either
  EXPECT_EQ(events[2]["cancelled"], true);
  EXPECT_EQ(program_->error_output().find("didn't open"), std::string::npos)
      << program_->error_output();
}

TEST_F(BrowserProgram, WithoutWebView2ItRunsQuietlyAndTriesAgainAtEachEditorOpening) {
  ASSERT_NO_FATAL_FAILURE(start(fs::path(TESSIVO_PROGRAM)));  // no loader beside the build's own
  const fs::path data = box_.localappdata / "Tessivo" / "browser";
  ASSERT_TRUE(program_->wait_until_idle(30s));
  EXPECT_TRUE(fs::is_directory(data));  // start-up's attempt made the folder first
  for (int opening = 0; opening < 2; ++opening) {
    fs::remove_all(data);
    ASSERT_NO_FATAL_FAILURE(open_and_close_the_editor());
    EXPECT_TRUE(pump_until([&] { return fs::is_directory(data); }, 10s)) << "attempt " << opening;
  }
  EXPECT_EQ(program_->find_window(L"Tessivo.browser"), nullptr);
  EXPECT_EQ(program_->error_output(), "");
  EXPECT_TRUE(log().empty());
}

// The stable runtime's client key under HKEY_CURRENT_USER, removed afterwards.
class RegisteredRuntime {
 public:
  RegisteredRuntime(const std::wstring& version, const fs::path& location) {
    win::UniqueKey key;
    RegCreateKeyExW(HKEY_CURRENT_USER, win::kRuntimeClientKey, 0, nullptr, 0, KEY_SET_VALUE,
                    nullptr, key.put(), nullptr);
    for (const auto& [name, value] :
         {std::pair{L"pv", version}, std::pair{L"location", location.native()}}) {
      RegSetValueExW(key.get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                     DWORD((value.size() + 1) * sizeof(wchar_t)));
    }
  }
  ~RegisteredRuntime() { RegDeleteKeyW(HKEY_CURRENT_USER, win::kRuntimeClientKey); }
  RegisteredRuntime(const RegisteredRuntime&) = delete;
  RegisteredRuntime& operator=(const RegisteredRuntime&) = delete;
};

TEST_F(BrowserProgram, TheFakeRegisteredAsAnInstalledRuntimeIsFoundThroughTheRegistry) {
  const std::wstring version = L"131.0.2903.70";
  const fs::path location = (box_.root / "EdgeWebView" / "Application").make_preferred();
  const fs::path library = win::runtime_library_path(location, version);
  fs::create_directories(library.parent_path());
  fs::copy_file(kFakeLoader, library);
  RegisteredRuntime runtime(version, location);
  ASSERT_NO_FATAL_FAILURE(start(copy_program(false)));
  ASSERT_NO_FATAL_FAILURE(expect_our_environment());
  EXPECT_EQ(log().front(), (json{{"entry", "runtime"}, {"check", true}, {"kind", 0}}));
  expect_the_spare_window();
}

TEST_F(BrowserProgram, ARegisteredRuntimeWhoseFolderIsMissingIsAbsent) {
  RegisteredRuntime runtime(L"131.0.2903.70", (box_.root / "missing").make_preferred());
  ASSERT_NO_FATAL_FAILURE(start(copy_program(false)));
  ASSERT_TRUE(program_->wait_until_idle(30s));
  EXPECT_TRUE(fs::is_directory(box_.localappdata / "Tessivo" / "browser"));  // it was tried
  pump_for(500ms);
  EXPECT_EQ(program_->find_window(L"Tessivo.browser"), nullptr);
  EXPECT_EQ(program_->error_output(), "");
  EXPECT_TRUE(log().empty());
}

}  // namespace
}  // namespace tessivo::e2e
