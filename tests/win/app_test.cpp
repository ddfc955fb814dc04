// The main window's procedure on a real window, with the records of the services that are
// not built yet; the console control handler from a thread of its own; the settings in
// force on real files.
// ctest: desktop
// clang-format off
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>
// clang-format on

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <utility>

#include "../support/fake_webview.h"
#include "../support/test_support.h"
#include "../text/language_scope.h"
#include "app/start_up.h"
#include "settings/file_text.h"
#include "shell_fixtures.h"
#include "win/app/app_state.h"
#include "win/app/main_window.h"
#include "win/app/messages.h"
#include "win/app/notices.h"
#include "win/app/program.h"
#include "win/app/settings_in_force.h"
#include "win/base/text.h"
#include "win/browser/browser.h"
#include "win/browser/browser_windows.h"
#include "win/guide/guide.h"
#include "win/hotkey/hotkey.h"
#include "win/keys/keys.h"
#include "win/languages/languages.h"
#include "win/preferences/preferences.h"
#include "win/record/record.h"
#include "win/recorded/recorded.h"
#include "win/shell/autostart.h"
#include "win/shell/open.h"
#include "win/shell/paths.h"
#include "win/stubs/stub_calls.h"
#include "win/tray/tray_icon.h"
#include "win/webview/environment.h"

namespace tessivo::win {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using Calls = std::vector<std::string>;
using test::error_stream_of;
using test::shell_has_icon;

// A hidden window whose procedure is the main window's (under a class of its own, so that a
// running program is not confused with it).
HWND create_test_main_window() {
  WNDCLASSW wc{};
  wc.lpfnWndProc = main_window_proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"Tessivo.test.main";
  RegisterClassW(&wc);
  return CreateWindowExW(0, wc.lpszClassName, L"Tessivo", 0, 0, 0, 0, 0, nullptr, nullptr,
                         wc.hInstance, nullptr);
}

std::wstring shown_in_folder;
HRESULT record_folder_request(PCIDLIST_ABSOLUTE item) {
  wchar_t path[MAX_PATH] = L"";
  SHGetPathFromIDListW(item, path);
  shown_in_folder = path;
  return S_OK;
}
HRESULT refuse_folder_request(PCIDLIST_ABSOLUTE) { return E_FAIL; }

// The fake in place of WebView2; the previous factory is handed back.
EnvironmentFactory use_fake(test::FakeWebView2& fake) {
  return set_environment_factory(
      [&fake](const wchar_t* data, wv2::ICoreWebView2EnvironmentOptions* options,
              wv2::ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
        return fake.create_environment(nullptr, data, options, handler);
      });
}

// Whether the test's stand-in for the recorder has a recording to stop.
bool recording_runs = false;
bool stop_test_recording() {
  record_stub_call("stop_recording()");
  return std::exchange(recording_runs, false);
}

// The program's temporary folder in a fresh place: the main window's destruction empties it.
struct PrivateTemp {
  fs::path dir = test::windows_path(test::fresh_dir());
  test::ScopedVariable tmp{L"TMP", dir.native()};
  test::ScopedVariable temp{L"TEMP", dir.native()};
};

// The fake WebView2 in place of the environment factory while the value lives.
class MainWindow : public ::testing::Test {
 protected:
  PrivateTemp temp_;
  void SetUp() override {
    window_ = create_test_main_window();
    ASSERT_TRUE(window_);
    clear_stub_calls();
    recording_runs = false;
    previous_stop_ = set_stop_action(stop_test_recording);
    // The capture is the editor's; here only that it was asked for counts.
    previous_capture_ = set_capture_action([] { record_stub_call("start_capture()"); });
  }
  void TearDown() override {
    set_capture_action(previous_capture_);
    set_stop_action(previous_stop_);
    if (IsWindow(window_)) DestroyWindow(window_);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    (void)take_tray_icon();
    set_balloon_action(std::nullopt);
  }
  Calls send(UINT message, WPARAM wparam = 0, LPARAM lparam = 0) {
    clear_stub_calls();
    EXPECT_EQ(SendMessageW(window_, message, wparam, lparam), 0);
    return stub_calls();
  }
  HWND window_ = nullptr;
  CaptureAction previous_capture_ = nullptr;
  StopAction previous_stop_ = nullptr;
};

// The fake WebView2 in place of the environment for one test, the browser profile under `dir`.
struct FakeEnvironment {
  explicit FakeEnvironment(const fs::path& dir)
      : previous(set_environment_factory(
            [this](const wchar_t* data, wv2::ICoreWebView2EnvironmentOptions* options,
                   wv2::ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
              return fake.create_environment(nullptr, data, options, handler);
            })),
        local(L"LOCALAPPDATA", dir.native()) {}
  ~FakeEnvironment() { set_environment_factory(previous); }

  test::FakeWebView2 fake;
  EnvironmentFactory previous;
  test::ScopedVariable local;
};

TEST_F(MainWindow, TheHotkeyAndALeftClickCaptureOnlyWhenNoRecordingRan) {
  const struct {
    const char* name;
    UINT message;
    LPARAM lparam;
  } triggers[] = {
      {"hotkey", WM_HOTKEY, 0},
      {"left click", AppMessage::kTrayCallback, WM_LBUTTONUP},
  };
  for (const auto& t : triggers) {
    recording_runs = false;
    EXPECT_EQ(send(t.message, 1, t.lparam), (Calls{"stop_recording()", "start_capture()"}))
        << t.name;
    recording_runs = true;
    EXPECT_EQ(send(t.message, 1, t.lparam), Calls{"stop_recording()"}) << t.name;
  }
  // Other tray notifications do nothing.
  EXPECT_EQ(send(AppMessage::kTrayCallback, 0, WM_MOUSEMOVE), Calls{});
  EXPECT_EQ(send(AppMessage::kTrayCallback, 0, WM_LBUTTONDOWN), Calls{});
}

TEST_F(MainWindow, OpenLanguagesWaitsForTheChooserAndTheKeysWindow) {
  // A real chooser and keys window on the fake WebView2, each open until it is closed.
  FakeEnvironment environment(temp_.dir);
  const struct {
    bool languages_open;
    bool keys_open;
    bool opens;
  } cases[] = {
      {false, false, true},
      {true, false, false},
      {false, true, false},
      {true, true, false},
  };
  for (const auto& c : cases) {
    languages_close();
    keys_close();
    if (c.languages_open) languages_open(false);
    if (c.keys_open) keys_open(true);
    ASSERT_EQ(keys_window_open(), c.keys_open);
    const HWND before = languages_window();
    send(AppMessage::kOpenLanguages);
    const HWND after = languages_window();
    if (c.opens) {
      EXPECT_TRUE(after && after != before) << c.languages_open << " " << c.keys_open;
    } else {
      EXPECT_EQ(after, before) << c.languages_open << " " << c.keys_open;
    }
  }
  // The one opened by the message leads on to the keys window.
  languages_close();
  keys_close();
  send(AppMessage::kOpenLanguages);
  ASSERT_TRUE(languages_window());
  SendMessageW(languages_window(), WM_CLOSE, 0, 0);
  EXPECT_FALSE(languages_window_open());
  EXPECT_TRUE(keys_window_open());
  keys_close();
  close_all_browser_windows();
  test::pump_messages(50ms);
}

TEST_F(MainWindow, TheWorkerReportsGoToTheirHandlers) {
  // The model downloads' status goes to the settings page (closed here, so nothing is
  // posted); wParam 1 also tells the user.
  Calls calls;
  const std::string said = error_stream_of([&] { calls = send(AppMessage::kModelStatus, 1); });
  EXPECT_EQ(calls, Calls{});
  EXPECT_EQ(said,
            "Smart masking is ready: OpenAI Privacy Filter is downloaded: masking finds names and "
            "addresses too.\n");
  EXPECT_EQ(error_stream_of([&] { calls = send(AppMessage::kModelStatus, 0); }), "");
  EXPECT_EQ(calls, Calls{});
  // The recorder's report: a failure of a session that is no longer open is shown, and a
  // recording is handed to the recorded window.
  auto failed = std::make_unique<RecordingEvent>();
  failed->result = CaptureFailed{"The disk is full."};
  failed->shared = std::make_shared<RecordingShared>(false);
  std::string out = error_stream_of(
      [&] { EXPECT_EQ(send(AppMessage::kRecordingEvent, 0, LPARAM(failed.release())), Calls{}); });
  EXPECT_EQ(out, "The recording stopped: The disk is full.\n");
  FakeEnvironment environment(temp_.dir);
  const Recording recording{
      temp_.dir / L"r" / L"recording.mp4", std::nullopt, "GDI", 2, 60, 100, 50};
  auto recorded = std::make_unique<RecordingEvent>();
  recorded->result = recording;
  recorded->shared = std::make_shared<RecordingShared>(false);
  EXPECT_EQ(send(AppMessage::kRecordingEvent, 0, LPARAM(recorded.release())), Calls{});
  EXPECT_EQ(recorded_window_recording(), std::optional(recording));
  close_recorded_window();
  // Messages of other windows' numbers are left to the default procedure.
  EXPECT_EQ(send(WM_APP + 2), Calls{});
}

TEST_F(MainWindow, TaskbarCreatedAddsTheIconAgain) {
  auto tray = add_tray_icon(window_);
  ASSERT_TRUE(tray) << tray.error().text();
  set_tray_icon(std::move(*tray));
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = window_;
  data.uID = 1;
  ASSERT_TRUE(Shell_NotifyIconW(NIM_DELETE, &data));  // as when Explorer restarts
  ASSERT_FALSE(shell_has_icon(window_));
  ASSERT_NE(taskbar_created_message(), 0u);
  EXPECT_EQ(taskbar_created_message(), RegisterWindowMessageW(L"TaskbarCreated"));
  send(taskbar_created_message());
  EXPECT_TRUE(shell_has_icon(window_));
}

TEST_F(MainWindow, ABalloonClickShowsTheRememberedFileInItsFolder) {
  const FolderOpener previous = set_folder_opener(record_folder_request);
  const fs::path file = test::windows_path(test::fresh_dir()) / L"shot.png";
  test::write_file(file, "png");

  shown_in_folder.clear();
  send(AppMessage::kTrayCallback, 0, NIN_BALLOONUSERCLICK);  // nothing remembered
  EXPECT_EQ(shown_in_folder, L"");

  set_balloon_action(file);
  send(AppMessage::kTrayCallback, 0, NIN_BALLOONUSERCLICK);
  EXPECT_EQ(shown_in_folder, file.native());
  EXPECT_EQ(balloon_click_path(), file);  // still remembered

  set_folder_opener(refuse_folder_request);
  const std::string out =
      error_stream_of([&] { send(AppMessage::kTrayCallback, 0, NIN_BALLOONUSERCLICK); });
  EXPECT_EQ(out, "The folder didn't open: Windows couldn't open " + narrow(file.native()) + ".\n");
  set_folder_opener(previous);
}

TEST_F(MainWindow, DestroyClosesEverythingInOrderAndQuits) {
  ASSERT_EQ(temp_folder(), temp_.dir / L"Tessivo");
  fs::create_directories(temp_folder());
  test::write_file(temp_folder() / "query-1.html", "<p>");

  auto tray = add_tray_icon(window_);
  ASSERT_TRUE(tray) << tray.error().text();
  set_tray_icon(std::move(*tray));
  const Hotkey hotkey{false, VK_F12, MOD_CONTROL | MOD_ALT | MOD_SHIFT | MOD_NOREPEAT};
  ASSERT_TRUE(register_hotkey(window_, hotkey));
  recording_runs = true;
  // A browser window on the fake WebView2, which the end closes with its controller.
  FakeEnvironment environment(temp_.dir);
  test::FakeWebView2& fake = environment.fake;
  const auto browser = create_browser_window(false);
  ASSERT_TRUE(browser) << browser.error().text();
  for (int i = 0; i < 500 && !fake.has_web_view(*browser); ++i) test::pump_messages(20ms);
  ASSERT_TRUE(fake.has_web_view(*browser));

  settings_open();
  const HWND settings = settings_window();
  ASSERT_TRUE(settings);
  languages_open(true);
  const HWND chooser = languages_window();
  ASSERT_TRUE(chooser);
  guide_open();
  const HWND guide = guide_window();
  ASSERT_TRUE(guide);
  open_recorded_window(
      Recording{temp_.dir / L"r" / L"recording.mp4", std::nullopt, "GDI", 2, 60, 100, 50});
  const HWND recorded = recorded_window();
  ASSERT_TRUE(recorded);
  clear_stub_calls();
  ASSERT_TRUE(DestroyWindow(window_));
  EXPECT_FALSE(IsWindow(settings));  // closed first
  EXPECT_EQ(settings_window(), nullptr);
  EXPECT_FALSE(IsWindow(guide));
  EXPECT_FALSE(guide_window_open());
  EXPECT_FALSE(IsWindow(chooser));  // and the chain does not go on
  EXPECT_FALSE(languages_window_open());
  EXPECT_FALSE(keys_window_open());
  EXPECT_FALSE(IsWindow(recorded));
  EXPECT_EQ(stub_calls(), Calls{"stop_recording()"});
  EXPECT_TRUE(fake.controller_closed(*browser));
  EXPECT_FALSE(IsWindow(*browser));
  EXPECT_FALSE(tray_icon_cell().has_value());
  EXPECT_FALSE(registered_hotkey_cell().has_value());
  EXPECT_FALSE(fs::exists(temp_folder() / "query-1.html"));
  // The keys are free again.
  test::HiddenWindow other;
  EXPECT_TRUE(RegisterHotKey(other.get(), 1, hotkey.modifiers, hotkey.vk));
  UnregisterHotKey(other.get(), 1);
  MSG msg;
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 0u);
}

TEST_F(MainWindow, WmCloseBecomesTheDestruction) {
  send(WM_CLOSE);
  EXPECT_FALSE(IsWindow(window_));
  const auto calls = stub_calls();  // the destruction's steps ran
  EXPECT_NE(std::find(calls.begin(), calls.end(), "stop_recording()"), calls.end());
}

// The console control handler

TEST(ConsoleControl, WithoutAMainWindowTheEventIsNotHandled) {
  set_main_window(nullptr);
  EXPECT_FALSE(console_ctrl_handler(CTRL_C_EVENT));
  EXPECT_FALSE(console_ctrl_handler(CTRL_CLOSE_EVENT));
}

TEST(ConsoleControl, CtrlCPostsWmCloseAndReturnsAtOnce) {
  PrivateTemp temp;
  const HWND window = create_test_main_window();
  ASSERT_TRUE(window);
  set_main_window(window);
  BOOL handled = FALSE;
  std::thread([&] { handled = console_ctrl_handler(CTRL_C_EVENT); }).join();
  EXPECT_TRUE(handled);
  MSG msg;
  ASSERT_TRUE(PeekMessageW(&msg, window, WM_CLOSE, WM_CLOSE, PM_REMOVE));
  EXPECT_EQ(msg.hwnd, window);
  EXPECT_FALSE(loop_exited());
  set_main_window(nullptr);
  DestroyWindow(window);
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
  }
}

TEST(ConsoleControl, ACloseEventWaitsForTheLoopToEnd) {
  PrivateTemp temp;
  const HWND window = create_test_main_window();
  ASSERT_TRUE(window);
  set_main_window(window);
  std::atomic<bool> returned{false};
  std::atomic<bool> exited_when_returned{false};
  BOOL handled = FALSE;
  std::thread handler([&] {
    handled = console_ctrl_handler(CTRL_CLOSE_EVENT);
    exited_when_returned = loop_exited();
    returned = true;
  });
  const auto start = std::chrono::steady_clock::now();
  run_message_loop();  // WM_CLOSE destroys the window, whose destruction quits the loop
  handler.join();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 4s);
  EXPECT_TRUE(handled);
  EXPECT_TRUE(exited_when_returned);
  EXPECT_FALSE(IsWindow(window));
  set_main_window(nullptr);
}

// The settings in force on real files

class SettingsOnDisk : public ::testing::Test {
 protected:
  PrivateTemp temp_;
  void SetUp() override {
    dir_ = test::windows_path(test::fresh_dir());
    path_ = dir_ / L"settings.toml";
    window_ = create_test_main_window();
    ASSERT_TRUE(window_);
  }
  void TearDown() override {
    drop_app_state();
    DestroyWindow(window_);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
  }
  void store(const Settings& settings) {
    test::write_file(path_, settings_file_text(settings));
    const auto time = settings_files().facts(path_).modified;
    store_app_state(AppState{path_, std::nullopt, std::make_shared<const Settings>(settings),
                             window_, time, time, SignedIn::unknown});
  }
  fs::path dir_, path_;
  HWND window_ = nullptr;
};

TEST_F(SettingsOnDisk, TheFileFactsTellMissingFromUnreadable) {
  WinSettingsFiles& files = settings_files();
  EXPECT_EQ(files.facts(dir_ / L"none.toml").state, FileFacts::State::missing);
  EXPECT_EQ(files.facts(dir_ / L"no folder" / L"none.toml").state, FileFacts::State::missing);
  test::write_file(path_, "a");
  const FileFacts present = files.facts(path_);
  EXPECT_EQ(present.state, FileFacts::State::present);
  EXPECT_TRUE(present.modified);
  EXPECT_EQ(files.facts(L"\\\\?\\Z:\\bad\x01name").state, FileFacts::State::unreadable);
}

TEST_F(SettingsOnDisk, TheFirstFileIsCreatedOnlyWhenNoneExists) {
  WinSettingsFiles& files = settings_files();
  const fs::path nested = dir_ / L"a" / L"b" / L"settings.toml";
  ASSERT_TRUE(files.create_folders(nested.parent_path()));
  EXPECT_EQ(files.create_new(nested, "first"), true);
  EXPECT_EQ(files.create_new(nested, "second"), false);
  EXPECT_EQ(test::read_file(nested), "first");
  ASSERT_TRUE(files.write(dir_ / L"x.new", "moved"));
  ASSERT_TRUE(files.move_over(dir_ / L"x.new", nested));
  EXPECT_EQ(test::read_file(nested), "moved");
  EXPECT_FALSE(fs::exists(dir_ / L"x.new"));
  const auto missing = files.read(dir_ / L"none.toml");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().code(), static_cast<std::uint32_t>(ERROR_FILE_NOT_FOUND));
}

TEST_F(SettingsOnDisk, ApplyReplacesTheFileThroughItsSibling) {
  store(Settings::default_for(0));
  Settings fresh = *current_settings();
  fresh.width = 9;
  ASSERT_TRUE(apply_settings(fresh));
  EXPECT_EQ(current_settings()->width, 9);
  EXPECT_EQ(test::read_file(path_), settings_file_text(*current_settings()));
  EXPECT_FALSE(fs::exists(dir_ / L"settings.toml.new"));
  EXPECT_EQ(watcher_snapshot()->applied_mtime, settings_files().facts(path_).modified);
}

TEST_F(SettingsOnDisk, AFileThatCannotBeReplacedKeepsTheSettingsInForce) {
  store(Settings::default_for(0));
  const std::string before = test::read_file(path_);
  // Held open without sharing deletion: the move cannot replace it.
  const HANDLE holder =
      CreateFileW(path_.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  Settings fresh = *current_settings();
  fresh.width = 9;
  const auto applied = apply_settings(fresh);
  CloseHandle(holder);
  ASSERT_FALSE(applied);
  EXPECT_EQ(applied.error().text().rfind("Couldn't write " + narrow(path_.native()) + ": ", 0), 0u)
      << applied.error().text();
  EXPECT_EQ(current_settings()->width, 4);
  EXPECT_EQ(test::read_file(path_), before);
}

// Holds a file open for a moment on a thread of its own, sharing reading, writing and
// deletion, as a reader such as an indexer, a virus scanner or a polling test does.
class BriefHold {
 public:
  BriefHold(const fs::path& file, std::chrono::milliseconds length)
      : handle_(CreateFileW(file.c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, 0, nullptr)),
        thread_([this, length] {
          std::this_thread::sleep_for(length);
          CloseHandle(handle_);
        }) {}
  ~BriefHold() { thread_.join(); }
  bool holds() const { return handle_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE handle_;
  std::thread thread_;
};

TEST_F(SettingsOnDisk, EveryReplaceWaitsForABriefHoldToEnd) {
  const Language german = test::code("de");
  struct Case {
    const char* path;
    std::function<void()> before;  // what the replace needs, set up before the hold
    std::function<bool()> replace;
    std::function<std::string()> expected;
    std::function<void()> after;
  };
  const Case cases[] = {
      {"the installer's language at start-up", [] {},
       [&] {
         const test::LanguageScope scope(0);
         StartupInputs in;
         in.path = path_;
         in.installer_language = german;
         in.autostart_in_registry = [] { return false; };
         return !settings_at_start(settings_files(), in).error;
       },
       [&] {
         const test::LanguageScope scope(german);
         return settings_file_text(Settings::adopt_language(Settings::default_for(0), german, 0));
       },
       [] {}},
      {"a page's apply", [] {},
       [] {
         Settings fresh = *current_settings();
         fresh.width = 9;
         return apply_settings(fresh).has_value();
       },
       [] { return settings_file_text(*current_settings()); }, [] {}},
      {"the autostart sync",
       [] {
         const std::wstring run = L"\"C:\\tessivo.exe\"";
         RegSetKeyValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Run",
                         L"Tessivo", REG_SZ, run.c_str(), DWORD((run.size() + 1) * 2));
       },
       [] { return sync_autostart() && current_settings()->autostart; },
       [] { return settings_file_text(*current_settings()); },
       [] {
         RegDeleteKeyValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Run",
                            L"Tessivo");
       }},
  };
  for (const Case& c : cases) {
    store(Settings::default_for(0));
    c.before();
    bool replaced = false;
    {
      const BriefHold hold(path_, 400ms);
      ASSERT_TRUE(hold.holds()) << c.path;
      replaced = c.replace();
    }
    c.after();
    EXPECT_TRUE(replaced) << c.path;
    EXPECT_EQ(test::read_file(path_), c.expected()) << c.path;
    EXPECT_FALSE(fs::exists(dir_ / L"settings.toml.new")) << c.path;
    drop_app_state();
  }
}

TEST_F(SettingsOnDisk, TimerOneAppliesASavedFileAtItsSecondTick) {
  store(Settings::default_for(0));
  clear_stub_calls();
  Settings changed = Settings::default_for(0);
  changed.width = 11;
  test::write_file(dir_ / L"other.toml", settings_file_text(changed));
  ASSERT_TRUE(
      MoveFileExW((dir_ / L"other.toml").c_str(), path_.c_str(), MOVEFILE_REPLACE_EXISTING));
  test::age_file(path_, -5);  // a time of its own, whatever the clock's resolution
  SendMessageW(window_, WM_TIMER, kWatcherTimer, 0);
  EXPECT_EQ(current_settings()->width, 4);
  SendMessageW(window_, WM_TIMER, kWatcherTimer, 0);
  EXPECT_EQ(current_settings()->width, 11);
  EXPECT_EQ(stub_calls(), Calls{});  // the closed settings page and guide: nothing
}

}  // namespace
}  // namespace tessivo::win
