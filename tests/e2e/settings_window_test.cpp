// The tray menu's Settings in tessivo.exe: beside the fake WebView2 loader the settings window
// with its embedded page, the test playing the page through the fake; without a loader the
// settings file in Notepad.
#include <gtest/gtest.h>
#include <windows.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "../support/test_support.h"
#include "../support/win_screen.h"
#include "base/embedded.h"
#include "fake_loader.h"
#include "harness.h"
#include "settings/file_text.h"
#include "settings/settings.h"
#include "win/app/messages.h"
#include "win/base/text.h"

using namespace std::chrono_literals;

namespace tessivo::e2e {
namespace {

namespace fs = std::filesystem;
using namespace test;
using nlohmann::json;

class SettingsProgram : public FakeLoaderProgram {
 protected:
  // The tray menu, its second item chosen by the keyboard.
  void choose_settings_in_the_tray_menu() {
    ASSERT_TRUE(PostMessageW(main_, win::AppMessage::kTrayCallback, 0, WM_RBUTTONUP));
    ASSERT_NE(program_->wait_for_window(L"#32768", 20s), nullptr);
    for (const WPARAM key : {VK_DOWN, VK_DOWN, VK_RETURN}) PostMessageW(main_, WM_KEYDOWN, key, 0);
  }

  std::vector<json> posted() const { return posted_to(log_path(), "Tessivo.settings"); }
  std::optional<json> page_says(const json& message, bool answered = true) {
    return page_window_says(*program_, log_path(), "Tessivo.settings", message, answered);
  }
  // The fake hears the page only once its navigation has run, which its log does not show:
  // the page says "ready" until it is answered.
  std::optional<json> page_ready() {
    for (int tries = 0; tries < 7; ++tries) {
      if (auto init = page_window_says(*program_, log_path(), "Tessivo.settings",
                                       {{"type", "ready"}}, true, 3s)) {
        return init;
      }
    }
    return std::nullopt;
  }
};

TEST_F(SettingsProgram, TheTrayOpensTheSettingsWindowWhoseNativeSideAnswersThePage) {
  ASSERT_NO_FATAL_FAILURE(start(true));
  ASSERT_NO_FATAL_FAILURE(choose_settings_in_the_tray_menu());
  const HWND window = program_->wait_for_window(L"Tessivo.settings", 20s);
  ASSERT_NE(window, nullptr) << program_->error_output();
  wchar_t title[64] = L"";
  GetWindowTextW(window, title, 64);
  EXPECT_EQ(win::narrow(title), "Settings — Tessivo");
  RECT r{};
  GetWindowRect(window, &r);
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  EXPECT_EQ(r.right - r.left, 920);
  EXPECT_EQ(r.bottom - r.top, 640);
  EXPECT_EQ(r.left, work.left + (work.right - work.left - 920) / 2);
  EXPECT_EQ(r.top, work.top + (work.bottom - work.top - 640) / 2);

  // Its document is the embedded page, byte for byte.
  const fs::path document = log_path().native() + L".Tessivo.settings.html";
  ASSERT_TRUE(pump_until([&] { return fs::exists(document); }, 20s));
  EXPECT_EQ(read_file(document), std::string(*embedded::find("pages/settings.html")));

  const auto init = page_ready();
  ASSERT_TRUE(init);
  EXPECT_EQ((*init)["type"], "init");
  EXPECT_EQ((*init)["file"], win::narrow(settings_file().make_preferred().native()));
  EXPECT_EQ((*init)["settings"]["width"], 4);

  // A save puts a new width in force and in the file.
  json settings = (*init)["settings"];
  settings["width"] = 9;
  const auto saved = page_says({{"type", "save"}, {"settings", settings}});
  ASSERT_TRUE(saved);
  EXPECT_EQ((*saved)["type"], "saved");
  const std::string written = read_file(settings_file());
  EXPECT_NE(written.find("width = 9"), std::string::npos) << written;

  // An unknown member is refused and the file stays as it was.
  settings["colour"] = "red";
  const auto refused = page_says({{"type", "save"}, {"settings", settings}});
  ASSERT_TRUE(refused);
  EXPECT_EQ((*refused)["type"], "problem");
  EXPECT_EQ(read_file(settings_file()), written);

  // Recording keys takes the capture hotkey off, and back.
  EXPECT_FALSE(can_register_print_screen());
  page_says({{"type", "record"}, {"on", true}}, false);
  EXPECT_TRUE(pump_until(can_register_print_screen, 10s));
  page_says({{"type", "record"}, {"on", false}}, false);
  EXPECT_TRUE(pump_until([] { return !can_register_print_screen(); }, 10s));

  // The close button asks the page; unanswered, the window goes a second later.
  const std::size_t before = posted().size();
  PostMessageW(window, WM_CLOSE, 0, 0);
  ASSERT_TRUE(pump_until([&] { return posted().size() > before; }, 10s));
  EXPECT_EQ(posted()[before], (json{{"type", "close"}}));
  EXPECT_TRUE(IsWindow(window));
  EXPECT_TRUE(pump_until([&] { return !IsWindow(window); }, 5s));
  EXPECT_EQ(program_->find_window(L"Tessivo.settings"), nullptr);
}

// What the settings page sends after recording Ctrl+Shift+S, as its own tests recorded it; the
// page's messages are played through the fake, which runs no script.
TEST_F(SettingsProgram, AHotkeyRecordedInThePageTakesEffectAndFreezesNothingWhileRecording) {
  json recorded;
  for (const json& save :
       json::parse(read_file(source_path("tests/pages/fixtures/settings-saves.json")))) {
    if (save.at("edit") == "the hotkey Ctrl+Shift+S recorded") recorded = save.at("message");
  }
  ASSERT_EQ(recorded.value("type", ""), "save");
  ASSERT_EQ(recorded["settings"]["hotkey"], "Ctrl+Shift+S");

  ASSERT_NO_FATAL_FAILURE(start(true));
  ASSERT_NO_FATAL_FAILURE(choose_settings_in_the_tray_menu());
  const HWND window = program_->wait_for_window(L"Tessivo.settings", 20s);
  ASSERT_NE(window, nullptr) << program_->error_output();
  // The page speaks once its document is there.
  const fs::path document = log_path().native() + L".Tessivo.settings.html";
  ASSERT_TRUE(pump_until([&] { return fs::exists(document); }, 20s));
  const auto init = page_ready();
  ASSERT_TRUE(init);

  // While the page records, Print Screen reaches the page only: nothing freezes.
  page_says({{"type", "record"}, {"on", true}}, false);
  ASSERT_TRUE(pump_until(can_register_print_screen, 10s));
  send_key(VK_SNAPSHOT);
  pump_for(1500ms);
  EXPECT_FALSE(IsWindowVisible(overlay_));
  page_says({{"type", "record"}, {"on", false}}, false);
  json settings = (*init)["settings"];
  settings["hotkey"] = recorded["settings"]["hotkey"];
  const auto saved = page_says({{"type", "save"}, {"settings", settings}});
  ASSERT_TRUE(saved);
  EXPECT_EQ((*saved)["type"], "saved") << *saved;
  const std::string written = read_file(settings_file());
  EXPECT_NE(written.find("hotkey = \"Ctrl+Shift+S\""), std::string::npos) << written;

  PostMessageW(window, WM_CLOSE, 0, 0);
  ASSERT_TRUE(pump_until([&] { return !IsWindow(window); }, 10s));

  // The new hotkey freezes the screen; Print Screen no longer does.
  send_keys({VK_CONTROL, VK_SHIFT, 'S'});
  ASSERT_TRUE(pump_until([&] { return IsWindowVisible(overlay_) != FALSE; }, 20s))
      << program_->error_output();
  send_key(VK_ESCAPE);
  ASSERT_TRUE(pump_until([&] { return !IsWindowVisible(overlay_); }, 20s));
  send_key(VK_SNAPSHOT);
  pump_for(1500ms);
  EXPECT_FALSE(IsWindowVisible(overlay_));
}

TEST_F(SettingsProgram, WithoutALoaderTheSettingsFileOpensInNotepad) {
  ASSERT_NO_FATAL_FAILURE(start(false));
  ASSERT_NO_FATAL_FAILURE(choose_settings_in_the_tray_menu());
  HWND notepad = nullptr;
  ASSERT_TRUE(
      pump_until([&] { return (notepad = FindWindowW(L"Notepad", nullptr)) != nullptr; }, 30s))
      << program_->error_output();
  // Its title names the file once Notepad has read it.
  std::wstring title;
  EXPECT_TRUE(pump_until(
      [&] {
        wchar_t text[256] = L"";
        GetWindowTextW(notepad, text, 256);
        title = text;
        return title.find(L"settings") != std::wstring::npos;
      },
      20s))
      << win::narrow(title);
  PostMessageW(notepad, WM_CLOSE, 0, 0);
  EXPECT_TRUE(program_->wait_until_idle(10s));
  EXPECT_EQ(program_->find_window(L"Tessivo.settings"), nullptr);
  EXPECT_EQ(program_->error_output().find("didn't open"), std::string::npos)
      << program_->error_output();
}

}  // namespace
}  // namespace tessivo::e2e
