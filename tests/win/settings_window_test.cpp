// ctest: desktop
// The settings window and the page-window frame under it, in this process on the fake WebView2:
// opening, the set-up and its failures, the stale callbacks, the close handshake, the
// navigation and origin policy, and the messages both ways.
#include <algorithm>
#include <atomic>
#include <thread>

#include "base/embedded.h"
#include "browser_fixture.h"
#include "page_window/placement.h"
#include "settings/file_text.h"
#include "win/app/app_state.h"
#include "win/app/settings_in_force.h"
#include "win/base/text.h"
#include "win/preferences/preferences.h"

namespace tessivo::win {
namespace {

using nlohmann::json;

class SettingsWindow : public BrowserTest {
 protected:
  void SetUp() override {
    BrowserTest::SetUp();
    // Also a violation: a WebView2 call while the settings window's record is held.
    fake_.set_busy_probe([] { return browser_windows_borrowed() || settings_window_borrowed(); });
  }
  void TearDown() override {
    settings_close();
    BrowserTest::TearDown();
  }

  // The window opened and its page set up; unless kept, the calls so far (the set-up, the
  // answer of the opening's sign-in question) are forgotten.
  HWND opened(bool keep_calls = false) {
    settings_open();
    settle();
    const HWND window = settings_window();
    EXPECT_NE(window, nullptr);
    if (!keep_calls) fake_.clear_calls();
    return window;
  }
};

const std::vector<std::string> kSetUp = {
    "put_Bounds",
    "put_DefaultBackgroundColor",
    "put_AllowExternalDrop",
    "get_CoreWebView2",
    "get_Settings",
    "put_IsStatusBarEnabled",
    "put_IsZoomControlEnabled",
    "put_AreDevToolsEnabled",
    "put_AreBrowserAcceleratorKeysEnabled",
    "NavigateToString",
    "MoveFocus",
};

TEST_F(SettingsWindow, OpensOnceCentredAndSetsThePageUpInOrder) {
  const HWND window = opened(true);
  ASSERT_TRUE(window);
  wchar_t name[64] = L"";
  GetClassNameW(window, name, 64);
  EXPECT_STREQ(name, L"Tessivo.settings");
  wchar_t title[64] = L"";
  GetWindowTextW(window, title, 64);
  EXPECT_EQ(narrow(title), "Settings — Tessivo");
  EXPECT_EQ(GetWindowLongW(window, GWL_STYLE) & WS_OVERLAPPEDWINDOW, LONG(WS_OVERLAPPEDWINDOW));
  EXPECT_EQ(GetWindowLongW(window, GWL_EXSTYLE) & ~WS_EX_WINDOWEDGE, 0);
  EXPECT_TRUE(IsWindowVisible(window));

  MONITORINFO info{};
  info.cbSize = sizeof info;
  GetMonitorInfoW(MonitorFromPoint({200, 200}, MONITOR_DEFAULTTONEAREST), &info);
  const IntRect work{int32_t(info.rcWork.left), int32_t(info.rcWork.top),
                     int32_t(info.rcWork.right), int32_t(info.rcWork.bottom)};
  const IntRect expected = page_window_placement(work, kSettingsWindowSize, 96);
  RECT r{};
  GetWindowRect(window, &r);
  EXPECT_EQ((IntRect{int32_t(r.left), int32_t(r.top), int32_t(r.right), int32_t(r.bottom)}),
            expected);

  // The set-up, each call on this window, in order (the view's own getters aside).
  std::vector<std::string> calls;
  for (const auto& c : fake_.call_names(window)) {
    if (c.rfind("put_", 0) == 0 || c == "get_CoreWebView2" || c == "get_Settings" ||
        c == "NavigateToString" || c == "MoveFocus") {
      calls.push_back(c);
    }
    if (c == "MoveFocus") break;  // then the posts of the page's first messages
  }
  EXPECT_EQ(calls, kSetUp);
  EXPECT_EQ(
      fake_.handlers(window),
      (std::vector<std::string>{"NavigationStarting", "NewWindowRequested", "WebMessageReceived"}));
  for (const auto& c : fake_.calls()) {
    if (c.window != window) continue;
    if (c.name == "put_DefaultBackgroundColor") {
      EXPECT_EQ(c.detail, "255,32,32,32");
    }
    if (c.name == "put_AllowExternalDrop") {
      EXPECT_EQ(c.detail, "0");
    }
    if (c.name == "NavigateToString") {
      EXPECT_EQ(c.detail, std::string(*embedded::find("pages/settings.html")));
    }
  }

  // Opened again: the same window, restored, no second set-up.
  ShowWindow(window, SW_MINIMIZE);
  settings_open();
  settle();
  EXPECT_EQ(settings_window(), window);
  EXPECT_FALSE(IsIconic(window));
  EXPECT_EQ(count_in(window, "NavigateToString"), 1u);
  EXPECT_EQ(count_in(window, "CreateCoreWebView2Controller"), 1u);

  MINMAXINFO limits{};
  SendMessageW(window, WM_GETMINMAXINFO, 0, LPARAM(&limits));
  EXPECT_EQ(limits.ptMinTrackSize.x, 680);
  EXPECT_EQ(limits.ptMinTrackSize.y, 460);
}

TEST_F(SettingsWindow, ReadyIsAnsweredWithInitAndOnlyThePagesOwnDocumentIsHeard) {
  const HWND window = opened();
  ASSERT_EQ(fake_.source(window), "about:blank");
  page_says(window, R"({"type": "ready"})");
  ASSERT_EQ(posted_types(window), std::vector<std::string>{"init"});
  const json init = page_messages(window).front();
  for (const char* member : {"settings", "defaults", "signedIn", "updates", "models", "file",
                             "defaultFolder", "icons", "version", "language", "texts"}) {
    EXPECT_TRUE(init.contains(member)) << member;
  }

  // Another document's message, text that is no message, no type: nothing.
  page_says(window, R"({"type": "ready"})", "https://example.invalid/");
  page_says(window, "not json");
  page_says(window, R"({"kind": "ready"})");
  EXPECT_EQ(posted_types(window).size(), 1u);

  // Every later top-level navigation is cancelled; new windows open nothing.
  EXPECT_TRUE(
      fake_.raise_navigation_starting(window, "https://example.invalid/", true, false).cancelled);
  EXPECT_TRUE(fake_.raise_navigation_starting(window, "about:blank", false, false).cancelled);
  const auto hosts = fake_.hosts().size();
  EXPECT_TRUE(fake_.raise_new_window_requested(window, "https://example.invalid/"));
  settle();
  EXPECT_EQ(fake_.hosts().size(), hosts);
  EXPECT_EQ(count_in(window, "Navigate"), 0u);
}

TEST_F(SettingsWindow, APostBeforeThePageIsUpIsDropped) {
  settings_open();
  const HWND window = settings_window();
  ASSERT_TRUE(window);
  settings_post({{"type", "settings"}});
  push_account(true);
  settle();
  ASSERT_TRUE(fake_.has_web_view(window));
  // Neither was kept for later (the start's own sign-in answer, false, may have come since).
  for (const auto& m : page_messages(window))
    EXPECT_EQ(m, (json{{"type", "account"}, {"signedIn", false}}));
  push_account(true);  // now it is up
  ASSERT_FALSE(page_messages(window).empty());
  EXPECT_EQ(page_messages(window).back(), (json{{"type", "account"}, {"signedIn", true}}));
}

TEST_F(SettingsWindow, TheCloseHandshakeAnsweredUnansweredAndRepeated) {
  {
    // Answered: "closed" arrives inside the handler that the Close releases.
    const HWND window = opened();
    SendMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(window));
    EXPECT_EQ(posted_types(window), std::vector<std::string>{"close"});
    page_says(window, R"({"type": "closed"})");
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(settings_window(), nullptr);
    EXPECT_TRUE(fake_.controller_closed(window));
  }
  {
    // Unanswered: timer 1 ends it after a second.
    const HWND window = opened();
    const auto start = std::chrono::steady_clock::now();
    SendMessageW(window, WM_CLOSE, 0, 0);
    ASSERT_TRUE(test::pump_until([&] { return !IsWindow(window); }, 3000ms));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 900ms);
  }
  {
    // Repeated: "close" again and the second restarted.
    const HWND window = opened();
    SendMessageW(window, WM_CLOSE, 0, 0);
    test::pump_for(600ms);
    SendMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(posted_types(window), (std::vector<std::string>{"close", "close"}));
    test::pump_for(600ms);
    EXPECT_TRUE(IsWindow(window));  // 1200 ms after the first
    ASSERT_TRUE(test::pump_until([&] { return !IsWindow(window); }, 3000ms));
  }
}

TEST_F(SettingsWindow, AFailureAtEachStepLeavesTheEmptyWindowWhoseCloseDestroysItAtOnce) {
  std::vector<std::string> slots = kSetUp;
  for (const char* more : {"add_NavigationStarting", "add_NewWindowRequested",
                           "add_WebMessageReceived", "CreateCoreWebView2Controller"}) {
    slots.push_back(more);
  }
  for (const auto& slot : slots) {
    fake_.clear_failures();
    fake_.fail_at_once(slot, E_ACCESSDENIED);
    std::string said;
    HWND window = nullptr;
    said = test::error_stream_of([&] {
      settings_open();
      settle();
      window = settings_window();
    });
    ASSERT_TRUE(window) << slot;
    EXPECT_NE(said.find("The settings didn't open: "), std::string::npos) << slot << ": " << said;
    EXPECT_TRUE(IsWindow(window)) << slot;
    EXPECT_TRUE(page_messages(window).empty()) << slot;
    SendMessageW(window, WM_CLOSE, 0, 0);  // no page, no handshake
    EXPECT_FALSE(IsWindow(window)) << slot;
    EXPECT_EQ(settings_window(), nullptr) << slot;
  }
  fake_.clear_failures();
  fake_.fail_later("CreateCoreWebView2Controller", E_FAIL);
  const std::string said = test::error_stream_of([&] {
    settings_open();
    settle();
  });
  EXPECT_NE(said.find("The settings didn't open: "), std::string::npos) << said;
  EXPECT_TRUE(IsWindow(settings_window()));
}

TEST_F(SettingsWindow, LateCallbacksOfAClosedOrReplacedWindowDoNothing) {
  // Closed while the environment is being made: no controller is asked for.
  settings_open();
  HWND first = settings_window();
  settings_close();
  settle();
  EXPECT_EQ(count_in(first, "CreateCoreWebView2Controller"), 0u);

  // The environment exists now. Closed and opened again before the first controller came: the
  // first is closed and released, the second set up.
  settings_open();
  first = settings_window();
  settings_close();
  settings_open();
  const HWND second = settings_window();
  settle();
  EXPECT_NE(first, second);
  EXPECT_TRUE(fake_.controller_closed(first));
  EXPECT_EQ(count_in(first, "NavigateToString"), 0u);
  EXPECT_EQ(count_in(second, "NavigateToString"), 1u);
}

TEST_F(SettingsWindow, TheCommonMessagesReachTheView) {
  const HWND window = opened();
  fake_.clear_calls();
  SetWindowPos(window, nullptr, 10, 20, 900, 700, SWP_NOZORDER | SWP_NOACTIVATE);
  RECT client{};
  GetClientRect(window, &client);
  const auto bounds = fake_.calls_named("put_Bounds");
  ASSERT_FALSE(bounds.empty());
  EXPECT_EQ(bounds.back().detail,
            "0,0," + std::to_string(client.right) + "," + std::to_string(client.bottom));
  EXPECT_GE(fake_.calls_named("NotifyParentWindowPositionChanged").size(), 1u);
  RECT suggested{30, 40, 1030, 740};
  SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(96, 96), LPARAM(&suggested));
  RECT now{};
  GetWindowRect(window, &now);
  EXPECT_EQ(now.left, 30);
  EXPECT_EQ(now.right - now.left, 1000);
}

TEST_F(SettingsWindow, TwoFolderPicksShowOneDialogWhoseChoiceGoesToThePage) {
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  const std::filesystem::path root = test::windows_path(test::fresh_dir());
  const std::filesystem::path chosen = root / L"chosen";
  ASSERT_TRUE(CreateDirectoryW(chosen.c_str(), nullptr));
  const HWND window = opened();
  // Both only note the folder and post the window's message: no dialog inside the handler.
  page_says(window, R"({"type": "pickFolder", "folder": "C:\\first"})");
  page_says(window, json{{"type", "pickFolder"}, {"folder", narrow(root.native())}}.dump());
  std::atomic<int> dialogs = 0;
  std::thread helper([&] {
    const HWND dialog = test::wait_for_dialog();
    if (!dialog) return;
    ++dialogs;
    test::wait_until([&] { return GetDlgItem(dialog, 0x480 /*edt1*/) != nullptr; }, 5s);
    SendMessageW(GetDlgItem(dialog, 0x480), WM_SETTEXT, 0, LPARAM(chosen.c_str()));
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    if (!test::wait_until([&] { return !IsWindow(dialog); }, 10s)) {
      PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    }
    // The second message finds nothing pending: no other dialog (one would be cancelled).
    if (const HWND again = test::wait_for_dialog(3s)) {
      ++dialogs;
      PostMessageW(again, WM_COMMAND, IDCANCEL, 0);
    }
  });
  test::pump_until([&] { return !page_messages(window).empty(); }, 15s);
  test::pump_for(500ms);  // the second message handled meanwhile
  helper.join();
  EXPECT_EQ(dialogs.load(), 1);
  EXPECT_EQ(page_messages(window),
            (std::vector<json>{{{"type", "folder"}, {"path", narrow(chosen.native())}}}));
}

TEST_F(SettingsWindow, OpenedAgainAfterAutostartChangedOutsideThePageGetsTheSettingsAtOnce) {
  constexpr wchar_t kRun[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
  const std::filesystem::path file = test::windows_path(test::fresh_dir()) / L"settings.toml";
  Settings settings = Settings::default_for(0);
  settings.autostart = false;
  test::write_file(file, settings_file_text(settings));
  const auto time = settings_files().facts(file).modified;
  store_app_state(AppState{file, std::nullopt, std::make_shared<const Settings>(settings), nullptr,
                           time, time, SignedIn::unknown});
  RegDeleteKeyValueW(HKEY_CURRENT_USER, kRun, L"Tessivo");
  const HWND window = opened();
  settings_open();  // nothing changed: no message
  EXPECT_TRUE(page_messages(window).empty());

  const std::wstring run = L"\"C:\\Program Files\\Tessivo\\tessivo.exe\"";
  ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, kRun, L"Tessivo", REG_SZ, run.c_str(),
                            DWORD((run.size() + 1) * sizeof(wchar_t))),
            ERROR_SUCCESS);
  settings_open();
  RegDeleteKeyValueW(HKEY_CURRENT_USER, kRun, L"Tessivo");
  EXPECT_EQ(posted_types(window), (std::vector<std::string>{"settings", "updates", "models"}));
  ASSERT_FALSE(page_messages(window).empty());
  EXPECT_EQ(page_messages(window)[0]["settings"]["autostart"], true);
  EXPECT_TRUE(current_settings()->autostart);
  drop_app_state();
}

}  // namespace
}  // namespace tessivo::win
