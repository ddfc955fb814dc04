// The language chooser in tessivo.exe at a first start: beside the fake WebView2 loader the test
// plays the page through the fake; without a loader the chain goes on silently; a settings file
// with a mistake stays as it is whatever the chooser's end.
#include <gtest/gtest.h>
#include <windows.h>

#include <nlohmann/json.hpp>
#include <string>

#include "../support/test_support.h"
#include "../support/win_screen.h"
#include "fake_loader.h"
#include "harness.h"

using namespace std::chrono_literals;

namespace tessivo::e2e {
namespace {

namespace fs = std::filesystem;
using namespace test;
using nlohmann::json;

class LanguagesProgram : public ::testing::Test {
 protected:
  fs::path settings_file() const { return box_.appdata / "Tessivo" / "settings.toml"; }
  fs::path log_path() const { return (box_.root / "webview.log").make_preferred(); }

  // Nothing that would leave the machine: no model downloads, no update checks.
  void write_quiet_settings() const {
    fs::create_directories(settings_file().parent_path());
    write_file(settings_file(), "privacy_filter = false\r\nautoupdate = false\r\n");
  }
  void start(bool with_loader, std::vector<std::wstring> arguments = {}) {
    if (with_loader && copied_.empty()) copied_ = copy_program(box_, true);
    const fs::path program = with_loader ? copied_ : fs::path(TESSIVO_PROGRAM);
    StartOptions options;
    options.arguments = std::move(arguments);
    options.environment[L"TESSIVO_FAKE_WEBVIEW_LOG"] = log_path().native();
    auto ready = start_ready_program(program, box_, options);
    ASSERT_TRUE(ready) << ready.error().text();
    program_ = std::move(ready->process);
    main_ = ready->main;
  }
  void stop() {
    if (!program_) return;
    if (HasFailure()) ADD_FAILURE() << fake_failure_report(log_path(), *program_);
    ASSERT_TRUE(PostMessageW(main_, WM_CLOSE, 0, 0));
    EXPECT_EQ(program_->wait_for_exit(30s), std::optional<DWORD>(0)) << program_->error_output();
    program_.reset();
  }
  void TearDown() override { stop(); }

  // The chooser up, its page told "ready" and answered.
  HWND chooser() {
    const HWND window = program_->wait_for_window(L"Tessivo.languages", 20s);
    EXPECT_NE(window, nullptr) << program_->error_output();
    const fs::path document = log_path().native() + L".Tessivo.languages.html";
    EXPECT_TRUE(pump_until([&] { return fs::exists(document); }, 20s));
    // The page speaks once its navigation has started: until then a message is dropped.
    for (int i = 0; i < 20 && posted().empty(); ++i) {
      (void)command_fake(*program_, {{"command", "message"},
                                     {"class", "Tessivo.languages"},
                                     {"text", R"({"type":"ready"})"}});
      pump_until([&] { return !posted().empty(); }, 1s);
    }
    EXPECT_FALSE(posted().empty());
    return window;
  }
  std::vector<json> posted() const {
    std::vector<json> out;
    for (const json& line : read_fake_log(log_path())) {
      if (line.value("call", "") == "PostWebMessageAsJson" &&
          line.value("class", "") == "Tessivo.languages") {
        out.push_back(json::parse(line.value("detail", ""), nullptr, false));
      }
    }
    return out;
  }
  void page_says(const json& message) {
    EXPECT_TRUE(command_fake(
        *program_,
        {{"command", "message"}, {"class", "Tessivo.languages"}, {"text", message.dump()}}))
        << message;
  }
  bool gone(HWND window) const {
    return pump_until([&] { return !IsWindow(window); }, 20s);
  }

  Sandbox box_ = Sandbox::create();
  std::unique_ptr<Process> program_;
  HWND main_ = nullptr;
  fs::path copied_;
};

TEST_F(LanguagesProgram, AFirstRunsChoiceLandsInTheFile) {
  write_quiet_settings();
  ASSERT_NO_FATAL_FAILURE(start(true, {L"--first-run"}));
  const HWND window = chooser();
  ASSERT_TRUE(window);
  ASSERT_FALSE(posted().empty());
  EXPECT_EQ(posted()[0]["type"], "init");
  EXPECT_EQ(posted()[0]["languages"].size(), 50u);
  page_says({{"type", "choose"}, {"language", "de"}});
  EXPECT_TRUE(gone(window));
  const std::string written = read_file(settings_file());
  EXPECT_NE(written.find("language = \"de\""), std::string::npos) << written;
}

TEST_F(LanguagesProgram, WithoutWebView2TheChainGoesOnSilentlyAndTheHotkeyWorks) {
  write_quiet_settings();
  ASSERT_NO_FATAL_FAILURE(start(false, {L"--first-run"}));
  ASSERT_TRUE(program_->wait_until_idle(20s));
  EXPECT_TRUE(pump_until([&] { return !program_->find_window(L"Tessivo.languages"); }, 20s));
  // The chain went through the keys window silently up to the guide, whose one notice says
  // what is missing; nothing was printed for the chooser or the keys window.
  const std::string notice = "The presentation didn't open: WebView2 didn't start.";
  EXPECT_TRUE(
      pump_until([&] { return program_->error_output().find(notice) != std::string::npos; }, 20s))
      << program_->error_output();
  const std::string said = program_->error_output();
  EXPECT_EQ(said.find("didn't open"), said.rfind("didn't open")) << "one notice only: " << said;
  EXPECT_EQ(said.find("The choice of"), std::string::npos) << said;
  // The capture hotkey stays the program's.
  EXPECT_FALSE(RegisterHotKey(nullptr, 77, 0, VK_SNAPSHOT));
  UnregisterHotKey(nullptr, 77);
}

TEST_F(LanguagesProgram, ABrokenSettingsFileStaysByteForByteAfterEscapeAndAfterAChoice) {
  fs::create_directories(settings_file().parent_path());
  const std::string broken =
      "hotkey = \"PrintScreen\"\r\nprivacy_filter = false\r\nautoupdate = tru\r\n";
  write_file(settings_file(), broken);
  for (const json& end : {json{{"type", "close"}}, json{{"type", "choose"}, {"language", "fr"}}}) {
    ASSERT_NO_FATAL_FAILURE(start(true));
    const HWND window = chooser();  // the file names no language
    ASSERT_TRUE(window);
    page_says(end);
    EXPECT_TRUE(gone(window));
    ASSERT_NO_FATAL_FAILURE(stop());
    EXPECT_EQ(read_file(settings_file()), broken) << end;
    fs::remove(log_path());
  }
}

}  // namespace
}  // namespace tessivo::e2e
