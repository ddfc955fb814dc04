// The guide in tessivo.exe beside the fake WebView2 loader: opened from the tray menu in the
// language of the settings, and as the third window of a first run, whose close lets the one
// invitation show.
#include <gtest/gtest.h>
#include <windows.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "../support/test_support.h"
#include "../support/win_screen.h"
#include "fake_loader.h"
#include "guide/guide_page.h"
#include "harness.h"
#include "settings/file_text.h"
#include "settings/settings.h"
#include "text/text.h"
#include "win/app/main_window.h"
#include "win/app/messages.h"
#include "win/base/text.h"

using namespace std::chrono_literals;

namespace tessivo::e2e {
namespace {

namespace fs = std::filesystem;
using namespace test;
using nlohmann::json;

class GuideProgram : public ::testing::Test {
 protected:
  fs::path settings_file() const { return box_.appdata / "Tessivo" / "settings.toml"; }
  fs::path log_path() const { return (box_.root / "webview.log").make_preferred(); }

  // With settings in `language` that reach nothing outside.
  void start(Language language, bool with_loader = true, std::vector<std::wstring> arguments = {}) {
    Settings settings = Settings::default_for(language);
    settings.language = language;
    settings.privacy_filter = false;  // no model downloads
    settings.autoupdate = false;
    fs::create_directories(box_.appdata / "Tessivo");
    write_file(settings_file(), settings_file_text(settings));
    StartOptions options;
    options.arguments = std::move(arguments);
    options.environment[L"TESSIVO_FAKE_WEBVIEW_LOG"] = log_path().native();
    const fs::path program = with_loader ? copy_program(box_, true) : fs::path(TESSIVO_PROGRAM);
    auto started = Process::start(program, box_, options);
    ASSERT_TRUE(started) << started.error().text();
    program_ = std::move(*started);
    main_ = program_->wait_for_window(win::kMainWindowClass, 30s);
    ASSERT_NE(main_, nullptr) << program_->error_output();
  }

  void TearDown() override {
    if (!program_) return;
    if (HasFailure()) ADD_FAILURE() << fake_failure_report(log_path(), *program_);
    PostMessageW(main_, WM_CLOSE, 0, 0);
    EXPECT_EQ(program_->wait_for_exit(30s), std::optional<DWORD>(0)) << program_->error_output();
  }

  // The tray menu's third item, "How to use", chosen by the keyboard.
  void choose_the_guide_in_the_tray_menu() {
    ASSERT_TRUE(PostMessageW(main_, win::AppMessage::kTrayCallback, 0, WM_RBUTTONUP));
    ASSERT_NE(program_->wait_for_window(L"#32768", 20s), nullptr);
    for (const WPARAM key : {VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN})
      PostMessageW(main_, WM_KEYDOWN, key, 0);
  }

  std::vector<json> posted(const std::string& window_class) const {
    std::vector<json> out;
    for (const json& line : read_fake_log(log_path())) {
      if (line.value("call", "") == "PostWebMessageAsJson" &&
          line.value("class", "") == window_class) {
        out.push_back(json::parse(line.value("detail", ""), nullptr, false));
      }
    }
    return out;
  }
  // The page of that window sends `message`; the next message posted back, if asked for.
  std::optional<json> page_says(const std::string& window_class, const json& message,
                                bool answered = true, std::chrono::milliseconds within = 10s) {
    const fs::path document = log_path().native() + win::wide("." + window_class + ".html");
    EXPECT_TRUE(pump_until([&] { return fs::exists(document); }, 20s)) << window_class;
    const std::size_t before = posted(window_class).size();
    EXPECT_TRUE(command_fake(
        *program_, {{"command", "message"}, {"class", window_class}, {"text", message.dump()}}))
        << window_class << " " << message;
    if (!answered) return std::nullopt;
    if (!pump_until([&] { return posted(window_class).size() > before; }, 10s)) return std::nullopt;
    return posted(window_class)[before];
  }
  // The page hears nothing until the fake's navigation has run, which the log does not show:
  // "ready" until it is answered.
  std::optional<json> ready(const std::string& window_class) {
    std::optional<json> init;
    for (int i = 0; i < 10 && !init; ++i)
      init = page_says(window_class, {{"type", "ready"}}, true, 3s);
    return init;
  }
  std::size_t windows_of(const wchar_t* window_class) const {
    struct Count {
      DWORD process;
      const wchar_t* name;
      std::size_t found = 0;
    } count{program_->id(), window_class};
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
          auto* c = reinterpret_cast<Count*>(data);
          DWORD process = 0;
          GetWindowThreadProcessId(window, &process);
          wchar_t name[64] = L"";
          GetClassNameW(window, name, 64);
          if (process == c->process && std::wstring_view(name) == c->name) ++c->found;
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&count));
    return count.found;
  }
  static std::string title_of(HWND window) {
    wchar_t title[128] = L"";
    GetWindowTextW(window, title, 128);
    return win::narrow(title);
  }
  // The German "init" of the guide: its texts, the icons and the settings' hotkey.
  static void expect_german_init(const json& init, std::string_view hotkey) {
    const Language german = find_language("de").value();
    const json document =
        json::parse(read_file(source_path("data/translations/de.json")), nullptr, false);
    EXPECT_EQ(init.value("type", ""), "init");
    EXPECT_EQ(init.value("language", ""), "de");
    EXPECT_EQ(init["texts"], document["guide"]);
    EXPECT_EQ(init["clip"], document["clip"]);
    EXPECT_EQ(init["icons"], guide_icons());
    EXPECT_EQ(init["icons"].size(), 21u);
    EXPECT_EQ(init["settings"].value("hotkey", ""), hotkey);
    EXPECT_EQ(init["terms"]["program"]["Pencil"], translate(german, "Pencil"));
  }

  Sandbox box_ = Sandbox::create();
  std::unique_ptr<Process> program_;
  HWND main_ = nullptr;
};

TEST_F(GuideProgram, TheTrayOpensTheGuideInTheSettingsLanguageAndRaisesItAgain) {
  const Language german = find_language("de").value();
  ASSERT_NO_FATAL_FAILURE(start(german));
  ASSERT_TRUE(program_->wait_until_idle(30s));
  ASSERT_NO_FATAL_FAILURE(choose_the_guide_in_the_tray_menu());
  const HWND window = program_->wait_for_window(L"Tessivo.guide", 20s);
  ASSERT_NE(window, nullptr) << program_->error_output();
  EXPECT_EQ(title_of(window), std::string(translate(german, "How to use")) + " — Tessivo");

  // Its document is the guide page with the presentation, byte for byte.
  const fs::path document = log_path().native() + L".Tessivo.guide.html";
  ASSERT_TRUE(pump_until([&] { return fs::exists(document); }, 20s));
  EXPECT_EQ(read_file(document), guide_document().value());
  const auto init = ready("Tessivo.guide");
  ASSERT_TRUE(init);
  expect_german_init(*init, "PrintScreen");

  ShowWindow(window, SW_MINIMIZE);
  ASSERT_NO_FATAL_FAILURE(choose_the_guide_in_the_tray_menu());
  EXPECT_TRUE(pump_until([&] { return !IsIconic(window); }, 10s));
  EXPECT_EQ(windows_of(L"Tessivo.guide"), 1u);

  page_says("Tessivo.guide", {{"type", "close"}}, false);
  EXPECT_TRUE(pump_until([&] { return !IsWindow(window); }, 10s));
}

TEST_F(GuideProgram, WithoutWebView2TheGuideSaysSoOnce) {
  ASSERT_NO_FATAL_FAILURE(start(Language{0}, false));
  ASSERT_TRUE(program_->wait_until_idle(30s));
  ASSERT_NO_FATAL_FAILURE(choose_the_guide_in_the_tray_menu());
  const std::string notice = "The presentation didn't open: WebView2 didn't start.";
  ASSERT_TRUE(
      pump_until([&] { return program_->error_output().find(notice) != std::string::npos; }, 20s))
      << program_->error_output();
  pump_for(1s);
  const std::string said = program_->error_output();
  EXPECT_EQ(said.find(notice), said.rfind(notice)) << said;
  EXPECT_EQ(said.find("didn't open"), said.rfind("didn't open")) << "one notice only: " << said;
  EXPECT_EQ(program_->find_window(L"Tessivo.guide"), nullptr);
}

TEST_F(GuideProgram, AFirstRunEndsInTheGermanGuideWhoseCloseShowsOneInvitation) {
  ASSERT_NO_FATAL_FAILURE(start(Language{0}, true, {L"--first-run"}));
  ASSERT_NE(program_->wait_for_window(L"Tessivo.languages", 20s), nullptr)
      << program_->error_output();
  ASSERT_TRUE(ready("Tessivo.languages"));
  page_says("Tessivo.languages", {{"type", "choose"}, {"language", "de"}}, false);
  ASSERT_NE(program_->wait_for_window(L"Tessivo.keys", 20s), nullptr) << program_->error_output();
  ASSERT_TRUE(ready("Tessivo.keys"));
  page_says("Tessivo.keys", {{"type", "next"}, {"hotkey", "PrintScreen"}}, false);

  const HWND window = program_->wait_for_window(L"Tessivo.guide", 20s);
  ASSERT_NE(window, nullptr) << program_->error_output();
  EXPECT_EQ(title_of(window),
            std::string(translate(find_language("de").value(), "How to use")) + " — Tessivo");
  const auto init = ready("Tessivo.guide");
  ASSERT_TRUE(init);
  expect_german_init(*init, "PrintScreen");
  EXPECT_EQ(windows_of(L"Tessivo.invite"), 0u) << "the invitation waits for the guide";

  ASSERT_NO_FATAL_FAILURE(choose_the_guide_in_the_tray_menu());
  pump_for(500ms);
  EXPECT_EQ(program_->find_window(L"Tessivo.guide"), window);
  EXPECT_EQ(windows_of(L"Tessivo.guide"), 1u);

  page_says("Tessivo.guide", {{"type", "close"}}, false);
  EXPECT_TRUE(pump_until([&] { return !IsWindow(window); }, 10s));
  EXPECT_TRUE(pump_until([&] { return windows_of(L"Tessivo.invite") == 1; }, 10s));
  pump_for(1s);
  EXPECT_EQ(windows_of(L"Tessivo.invite"), 1u);
}

}  // namespace
}  // namespace tessivo::e2e
