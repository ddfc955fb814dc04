// tessivo.exe itself: the first start, the single instance and its hand-over, the
// installer's language, a settings file with a mistake and the watcher that applies its
// correction, and the end through WM_CLOSE. The program runs in the Unix locale that ctest
// was started with (C.UTF-8 here), so its first guess of the language is English.
#include <gtest/gtest.h>
#include <windows.h>

#include "../support/test_support.h"
#include "../text/language_scope.h"
#include "harness.h"
#include "settings/file_text.h"
#include "settings/settings.h"
#include "win/base/text.h"

using namespace std::chrono_literals;

namespace tessivo::e2e {
namespace {

namespace fs = std::filesystem;

constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr wchar_t kInstallerKey[] = L"Software\\Tessivo";

fs::path program() { return fs::path(TESSIVO_PROGRAM); }
fs::path settings_file(const Sandbox& box) { return box.appdata / "Tessivo" / "settings.toml"; }

std::string read_or_none(const fs::path& file) {
  std::error_code error;
  if (!fs::exists(file, error)) return "(none)";
  return test::read_file(file);
}

// Whether another program could take these keys right now. The probe takes them for a moment,
// so it must never run while the program may be registering the same keys: its registration
// would fail and the program would rightly keep its old hotkey. Probes wait for the end of
// start-up (Process::wait_until_idle), and a change of hotkey is awaited through the release
// of the old keys, never by probing the new ones.
bool keys_free(UINT modifiers, UINT vk) {
  if (!RegisterHotKey(nullptr, 0xB00, modifiers | MOD_NOREPEAT, vk)) return false;
  UnregisterHotKey(nullptr, 0xB00);
  return true;
}

// Starting with Windows off, so that the first file is the plain defaults.
void forget_autostart() { RegDeleteKeyValueW(HKEY_CURRENT_USER, kRunKey, L"Tessivo"); }

class Program : public ::testing::Test {
 protected:
  void SetUp() override {
    forget_autostart();
    RegDeleteKeyValueW(HKEY_CURRENT_USER, kInstallerKey, L"Language");
  }

  // Starts the program and waits for its main window.
  std::unique_ptr<Process> start(const StartOptions& options = {}) {
    auto started = Process::start(program(), box_, options);
    EXPECT_TRUE(started) << (started ? "" : started.error().text());
    if (!started) return nullptr;
    window_ = (*started)->wait_for_window(L"Tessivo.main", 30s);
    EXPECT_NE(window_, nullptr) << (*started)->error_output();
    return std::move(*started);
  }
  void close_and_expect_exit_zero(Process& p) {
    ASSERT_TRUE(PostMessageW(window_, WM_CLOSE, 0, 0));
    EXPECT_EQ(p.wait_for_exit(30s), std::optional<DWORD>(0)) << p.error_output();
  }
  bool file_becomes(const std::string& text, std::chrono::milliseconds timeout = 20s) {
    return wait_until([&] { return read_or_none(settings_file(box_)) == text; }, timeout);
  }

  Sandbox box_ = Sandbox::create();
  HWND window_ = nullptr;
};

TEST_F(Program, AFirstStartWritesTheCommentedEnglishFileAndKeepsRunning) {
  auto p = start();
  ASSERT_TRUE(p && window_);
  const std::string expected = settings_file_text(Settings::default_for(0));
  EXPECT_TRUE(file_becomes(expected)) << read_or_none(settings_file(box_));
  EXPECT_EQ(expected.rfind("# The settings of Tessivo.", 0), 0u);
  EXPECT_FALSE(IsWindowVisible(window_));
  wchar_t title[32] = L"";
  GetWindowTextW(window_, title, 32);
  EXPECT_STREQ(title, L"Tessivo");
  EXPECT_FALSE(p->wait_for_exit(1500ms));  // still running
  ASSERT_TRUE(p->wait_until_idle(30s));
  EXPECT_FALSE(keys_free(0, VK_SNAPSHOT));  // the default hotkey is the program's
  EXPECT_TRUE(p->message_boxes().empty());
  close_and_expect_exit_zero(*p);
  EXPECT_TRUE(keys_free(0, VK_SNAPSHOT));
  EXPECT_EQ(read_or_none(settings_file(box_)), expected);
}

TEST_F(Program, ATakenHotkeyIsPrintedAtAFirstStartAndBalloonedOnceTheKeysWindowEnds) {
  // Another program holds the default hotkey.
  ASSERT_TRUE(RegisterHotKey(nullptr, 0xB01, MOD_NOREPEAT, VK_SNAPSHOT));
  const std::string taken = "Another program has taken PrintScreen.";
  const std::string balloon =
      "The hotkey doesn't work: " + taken + " A click on the icon takes a screenshot.\n";
  // A first start only prints it, for the keys window is there to choose others; without
  // WebView2 that window ends at once, and its end puts the hotkey back or says why not.
  auto first = start();
  ASSERT_TRUE(first && window_);
  ASSERT_TRUE(file_becomes(settings_file_text(Settings::default_for(0))));
  EXPECT_TRUE(
      wait_until([&] { return first->error_output().find(balloon) != std::string::npos; }, 20s))
      << first->error_output();
  close_and_expect_exit_zero(*first);
  const std::string said = first->error_output();
  ASSERT_NE(said.find(taken + "\n"), std::string::npos) << said;
  EXPECT_LT(said.find(taken + "\n"), said.find(balloon)) << said;
  EXPECT_EQ(said.find("The hotkey doesn't work"), said.rfind("The hotkey doesn't work")) << said;

  StartOptions updated;
  updated.arguments = {L"--updated"};
  auto second = start(updated);
  ASSERT_TRUE(second && window_);
  EXPECT_TRUE(
      wait_until([&] { return second->error_output().find(balloon) != std::string::npos; }, 20s))
      << second->error_output();
  EXPECT_NE(second->error_output().find("Tessivo is updated: Version " TESSIVO_VERSION
                                        " is installed.\n"),
            std::string::npos)
      << second->error_output();
  close_and_expect_exit_zero(*second);
  UnregisterHotKey(nullptr, 0xB01);
}

TEST_F(Program, ASecondStartSaysSoAndEnds) {
  auto first = start();
  ASSERT_TRUE(first && window_);
  auto second = Process::start(program(), box_);
  ASSERT_TRUE(second) << second.error().text();
  const auto box = (*second)->wait_for_message_box(30s);
  ASSERT_TRUE(box);
  EXPECT_EQ(box->caption, L"Tessivo");
  EXPECT_EQ(box->text, L"Tessivo is already running.");
  EXPECT_EQ((*second)->wait_for_exit(30s), std::optional<DWORD>(0));
  EXPECT_EQ((*second)->error_output(), "Tessivo is already running.\n");
  EXPECT_FALSE(first->wait_for_exit(0ms));
  close_and_expect_exit_zero(*first);
}

TEST_F(Program, ASecondStartWithFirstRunHandsOverSilently) {
  auto first = start();
  ASSERT_TRUE(first && window_);
  StartOptions options;
  options.arguments = {L"--first-run"};
  auto second = Process::start(program(), box_, options);
  ASSERT_TRUE(second) << second.error().text();
  EXPECT_EQ((*second)->wait_for_exit(30s), std::optional<DWORD>(0));
  Sleep(300);  // a box would have been seen by now
  EXPECT_TRUE((*second)->message_boxes().empty());
  EXPECT_EQ((*second)->error_output(), "");
  EXPECT_FALSE(first->wait_for_exit(0ms));
  close_and_expect_exit_zero(*first);
}

TEST_F(Program, OnlyTheExactFirstRunSwitchIsTheSwitch) {
  auto first = start();
  ASSERT_TRUE(first && window_);
  for (const wchar_t* argument : {L"--First-run", L"--first-run=1", L"-first-run"}) {
    StartOptions options;
    options.arguments = {argument};
    auto second = Process::start(program(), box_, options);
    ASSERT_TRUE(second) << second.error().text();
    const auto box = (*second)->wait_for_message_box(30s);
    ASSERT_TRUE(box) << win::narrow(argument);
    EXPECT_EQ(box->text, L"Tessivo is already running.") << win::narrow(argument);
    EXPECT_EQ((*second)->wait_for_exit(30s), std::optional<DWORD>(0));
  }
  close_and_expect_exit_zero(*first);
}

TEST_F(Program, TheInstallersLanguageIsReadOnceAndDeleted) {
  const struct {
    const wchar_t* value;
    std::optional<Language> language;
  } cases[] = {{L"de", test::code("de")}, {L"xx", std::nullopt}, {L"DE", std::nullopt}};
  for (const auto& c : cases) {
    box_ = Sandbox::create();
    const std::wstring value = c.value;
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, kInstallerKey, L"Language", REG_SZ, value.c_str(),
                              static_cast<DWORD>((value.size() + 1) * 2)),
              ERROR_SUCCESS);
    std::string expected = settings_file_text(Settings::default_for(0));
    if (c.language) {
      test::LanguageScope in_force(*c.language);
      expected =
          settings_file_text(Settings::adopt_language(Settings::default_for(0), *c.language, 0));
    }
    auto p = start();
    ASSERT_TRUE(p && window_);
    EXPECT_TRUE(file_becomes(expected)) << win::narrow(value) << "\n"
                                        << read_or_none(settings_file(box_));
    EXPECT_EQ(RegGetValueW(HKEY_CURRENT_USER, kInstallerKey, L"Language", RRF_RT_ANY, nullptr,
                           nullptr, nullptr),
              ERROR_FILE_NOT_FOUND)
        << win::narrow(value);
    EXPECT_FALSE(fs::exists(box_.appdata / "Tessivo" / "settings.toml.new"));
    close_and_expect_exit_zero(*p);
  }
}

TEST_F(Program, AFileWithAMistakeStaysAndTheWatcherAppliesItsCorrection) {
  const std::string broken = "hotkey = \"Ctrl+Alt+F9\"\nwidth = true\n";
  fs::create_directories(settings_file(box_).parent_path());
  test::write_file(settings_file(box_), broken);
  auto p = start();
  ASSERT_TRUE(p && window_);
  const std::string notice =
      "The settings have a mistake: TOML parse error at line 2, column 9\n"
      "  |\n"
      "2 | width = true\n"
      "  |         ^^^^\n"
      "invalid type: boolean `true`, expected f32\n"
      " The default settings are in force meanwhile.\n";
  EXPECT_TRUE(wait_until([&] { return p->error_output().find(notice) != std::string::npos; }, 20s))
      << p->error_output();
  EXPECT_EQ(test::read_file(settings_file(box_)), broken);
  // The defaults are in force: the default hotkey, not the file's.
  ASSERT_TRUE(p->wait_until_idle(30s));
  EXPECT_FALSE(keys_free(0, VK_SNAPSHOT));
  EXPECT_TRUE(keys_free(MOD_CONTROL | MOD_ALT, VK_F9));

  const std::string corrected = "hotkey = \"Ctrl+Alt+F9\"\n";
  const auto saved = std::chrono::steady_clock::now();
  test::write_file(settings_file(box_), corrected);
  // The old keys go just before the new ones are taken, in one step of the program.
  EXPECT_TRUE(wait_until([] { return keys_free(0, VK_SNAPSHOT); }, 10s)) << p->error_output();
  // Two ticks of one second after the save, and a little slack for Wine.
  EXPECT_LT(std::chrono::steady_clock::now() - saved, 3500ms);
  Sleep(300);
  EXPECT_FALSE(keys_free(MOD_CONTROL | MOD_ALT, VK_F9)) << p->error_output();
  EXPECT_EQ(test::read_file(settings_file(box_)), corrected);  // taken as written
  close_and_expect_exit_zero(*p);
}

TEST_F(Program, ANewHotkeyInTheFileReplacesTheOldOne) {
  auto p = start();
  ASSERT_TRUE(p && window_);
  ASSERT_TRUE(file_becomes(settings_file_text(Settings::default_for(0))));
  ASSERT_TRUE(p->wait_until_idle(30s));
  ASSERT_FALSE(keys_free(0, VK_SNAPSHOT));
  Settings changed = Settings::default_for(0);
  changed.hotkey = "Ctrl+Shift+F11";
  Sleep(1100);  // a last-write time of its own
  test::write_file(settings_file(box_), settings_file_text(changed));
  EXPECT_TRUE(wait_until([] { return keys_free(0, VK_SNAPSHOT); }, 10s)) << p->error_output();
  Sleep(300);
  EXPECT_FALSE(keys_free(MOD_CONTROL | MOD_SHIFT, VK_F11)) << p->error_output();
  close_and_expect_exit_zero(*p);
  EXPECT_TRUE(keys_free(MOD_CONTROL | MOD_SHIFT, VK_F11));
}

}  // namespace
}  // namespace tessivo::e2e
