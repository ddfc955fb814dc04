// ctest: desktop
// The keys window in this process on the fake WebView2, with a main window whose capture
// hotkey it holds: opening once, the answers to the page's messages against real hotkeys and
// the real registry, and every way it ends through finish_keys.
#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

#include "base/embedded.h"
#include "browser_fixture.h"
#include "keys/keys_page.h"
#include "settings/file_text.h"
#include "win/app/app_state.h"
#include "win/app/settings_in_force.h"
#include "win/base/handles.h"
#include "win/base/text.h"
#include "win/guide/guide.h"
#include "win/hotkey/hotkey.h"
#include "win/keys/keys.h"

namespace tessivo::win {
namespace {

using nlohmann::json;
using Calls = std::vector<std::string>;

constexpr wchar_t kKeyboard[] = L"Control Panel\\Keyboard";
constexpr wchar_t kSnipping[] = L"PrintScreenKeyForSnippingEnabled";
constexpr UINT kNoRepeat = MOD_NOREPEAT;

std::optional<DWORD> snipping_switch() {
  DWORD value = 0;
  DWORD size = sizeof value;
  if (RegGetValueW(HKEY_CURRENT_USER, kKeyboard, kSnipping, RRF_RT_REG_DWORD, nullptr, &value,
                   &size) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  return value;
}
void set_snipping_switch(std::optional<DWORD> value) {
  if (!value) {
    RegDeleteKeyValueW(HKEY_CURRENT_USER, kKeyboard, kSnipping);
    return;
  }
  RegSetKeyValueW(HKEY_CURRENT_USER, kKeyboard, kSnipping, REG_DWORD, &*value, sizeof *value);
}

// Windows' switch as the test found it, put back at its end.
class SavedSnippingSwitch {
 public:
  SavedSnippingSwitch() : saved_(snipping_switch()) {}
  ~SavedSnippingSwitch() { set_snipping_switch(saved_); }

 private:
  std::optional<DWORD> saved_;
};

// Another program holding a combination until the value goes.
class HeldHotkey {
 public:
  HeldHotkey(UINT modifiers, UINT vk) {
    const std::wstring stem =
        L"Local\\Tessivo.test.hotkey." + std::to_wstring(GetCurrentProcessId());
    ready_.reset(CreateEventW(nullptr, TRUE, FALSE, (stem + L".ready").c_str()));
    release_.reset(CreateEventW(nullptr, TRUE, FALSE, (stem + L".release").c_str()));
    test::HoldingTool tool = test::start_holding_tool(
        L"hotkey_holder.exe",
        std::to_wstring(modifiers) + L" " + std::to_wstring(vk) + L" " + stem + L".release",
        ready_.get(), stem + L".ready");
    process_ = std::move(tool.process);
    held_ = tool.held;
  }
  ~HeldHotkey() {
    SetEvent(release_.get());
    if (process_) WaitForSingleObject(process_.get(), 30000);
  }
  bool held() const { return held_; }

 private:
  UniqueHandle ready_;
  UniqueHandle release_;
  UniqueHandle process_;
  bool held_ = false;
};

// A top-level window on a thread of its own that notes every WM_SETTINGCHANGE's area.
class SettingChangeListener {
 public:
  SettingChangeListener() {
    thread_ = std::thread([this] {
      WNDCLASSW wc{};
      wc.lpfnWndProc = procedure;
      wc.hInstance = GetModuleHandleW(nullptr);
      wc.lpszClassName = L"Tessivo.test.settingchange";
      RegisterClassW(&wc);
      const HWND window = CreateWindowExW(0, wc.lpszClassName, L"listener", WS_OVERLAPPED, 0, 0, 10,
                                          10, nullptr, nullptr, wc.hInstance, nullptr);
      SetWindowLongPtrW(window, GWLP_USERDATA, LONG_PTR(this));
      thread_id_ = GetCurrentThreadId();
      up_ = true;
      MSG msg;
      while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
      DestroyWindow(window);
    });
    while (!up_) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ~SettingChangeListener() {
    PostThreadMessageW(thread_id_, WM_QUIT, 0, 0);
    thread_.join();
  }
  std::vector<std::wstring> seen() {
    std::lock_guard lock(mutex_);
    return seen_;
  }

 private:
  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_SETTINGCHANGE) {
      auto* self =
          reinterpret_cast<SettingChangeListener*>(GetWindowLongPtrW(window, GWLP_USERDATA));
      if (self) {
        std::lock_guard lock(self->mutex_);
        self->seen_.push_back(lparam ? reinterpret_cast<const wchar_t*>(lparam) : L"(none)");
      }
      return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
  }

  std::thread thread_;
  std::atomic<bool> up_ = false;
  std::atomic<DWORD> thread_id_ = 0;
  std::mutex mutex_;
  std::vector<std::wstring> seen_;
};

class KeysWindow : public BrowserTest {
 protected:
  void SetUp() override {
    BrowserTest::SetUp();
    fake_.set_busy_probe([] { return browser_windows_borrowed() || keys_window_borrowed(); });
    ASSERT_TRUE(main_.get());
    Settings settings = Settings::default_for(0);
    settings.hotkey = "Ctrl+Shift+F10";
    test::write_file(file_, settings_file_text(settings));
    const auto time = settings_files().facts(file_).modified;
    const Hotkey hotkey = *parse_hotkey(settings.hotkey);
    store_app_state(AppState{file_, hotkey, std::make_shared<const Settings>(settings), main_.get(),
                             time, time, SignedIn::unknown});
    set_main_window(main_.get());
    ASSERT_TRUE(register_hotkey(main_.get(), hotkey));
    ASSERT_FALSE(free_for_others(MOD_CONTROL | MOD_SHIFT, VK_F10));
  }
  void TearDown() override {
    keys_close();
    // The keys window's hold, if a test left it, goes with the main window's hotkey.
    set_hotkey_suspended(HotkeyHolder::KeysWindow, false);
    unregister_hotkey(main_.get());
    drop_app_state();
    set_main_window(nullptr);
    BrowserTest::TearDown();
  }

  // The window opened and its page set up; the calls so far forgotten.
  HWND opened() {
    keys_open(true);
    settle();
    const HWND window = keys_window();
    EXPECT_NE(window, nullptr);
    EXPECT_TRUE(fake_.has_web_view(window));
    fake_.clear_calls();
    clear_stub_calls();
    return window;
  }
  // What the page is told in answer to one message of its own.
  std::vector<json> answer(HWND window, const std::string& text) {
    fake_.clear_calls();
    fake_.raise_web_message(window, wide(text), std::nullopt);
    return page_messages(window);
  }
  bool free_for_others(UINT modifiers, UINT vk) {
    if (!RegisterHotKey(other_.get(), 7, modifiers | kNoRepeat, vk)) return false;
    UnregisterHotKey(other_.get(), 7);
    return true;
  }
  std::string file_text() const { return test::read_file(file_); }

  test::HiddenWindow main_;
  test::HiddenWindow other_;
  std::filesystem::path file_ = test::windows_path(test::fresh_dir()) / L"settings.toml";
};

TEST_F(KeysWindow, OpensOnceHoldsTheHotkeyAndAnswersReady) {
  keys_open(true);
  const HWND window = keys_window();
  ASSERT_TRUE(window);
  // Held from the start: its own keys are the user's to press here.
  EXPECT_TRUE(free_for_others(MOD_CONTROL | MOD_SHIFT, VK_F10));
  settle();
  wchar_t name[64] = L"";
  GetClassNameW(window, name, 64);
  EXPECT_STREQ(name, L"Tessivo.keys");
  wchar_t title[64] = L"";
  GetWindowTextW(window, title, 64);
  EXPECT_STREQ(title, L"Tessivo");
  const LONG style = GetWindowLongW(window, GWL_STYLE);
  EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU), LONG(WS_CAPTION | WS_SYSMENU));
  EXPECT_EQ(style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX), 0);
  bool navigated = false;
  for (const auto& c : fake_.calls()) {
    if (c.window != window) continue;
    if (c.name == "put_DefaultBackgroundColor") EXPECT_EQ(c.detail, "255,28,28,28");
    if (c.name == "put_AreDefaultContextMenusEnabled") EXPECT_EQ(c.detail, "0");
    if (c.name == "NavigateToString") {
      navigated = true;
      EXPECT_EQ(c.detail, std::string(*embedded::find("pages/keys.html")));
    }
  }
  EXPECT_TRUE(navigated);

  // A second open does nothing: no second window, page or hold.
  fake_.clear_calls();
  keys_open(true);
  settle();
  EXPECT_EQ(keys_window(), window);
  EXPECT_TRUE(fake_.calls().empty());

  const std::vector<json> init = answer(window, R"({"type": "ready"})");
  EXPECT_EQ(init, std::vector<json>{keys_init_message(key_left_of_1_label(current_language))});
  // Messages that are none, and types the page has not: nothing.
  for (const char* text :
       {"not json", "[1]", R"({"hotkey": "A"})", R"({"type": 5})", R"({"type": "other"})"}) {
    EXPECT_TRUE(answer(window, text).empty()) << text;
  }
}

TEST_F(KeysWindow, TryTellsFreeTakenAndWindowsOwnPrintScreen) {
  SavedSnippingSwitch saved;
  const HWND window = opened();
  HeldHotkey held(MOD_CONTROL | MOD_SHIFT | kNoRepeat, 'S');
  ASSERT_TRUE(held.held());
  const auto tried = [&](const char* hotkey) {
    const auto got = answer(window, json{{"type", "try"}, {"hotkey", hotkey}}.dump());
    return got.size() == 1 ? got[0] : json();
  };
  const auto message = [](const char* hotkey, bool free, bool snipping) {
    return json{{"type", "tried"}, {"hotkey", hotkey}, {"free", free}, {"snipping", snipping}};
  };
  set_snipping_switch(1);
  EXPECT_EQ(tried("Ctrl+Shift+S"), message("Ctrl+Shift+S", false, false));
  EXPECT_EQ(tried("Ctrl+Alt+F7"), message("Ctrl+Alt+F7", true, false));
  // The page's own hotkey, held off while the window is open, is free here.
  EXPECT_EQ(tried("Ctrl+Shift+F10"), message("Ctrl+Shift+F10", true, false));
  EXPECT_EQ(tried("Ctrl+"), message("Ctrl+", false, false));
  // The switch counts for Print Screen alone.
  EXPECT_EQ(tried("Ctrl+PrintScreen"), message("Ctrl+PrintScreen", true, false));
  EXPECT_EQ(tried("PrintScreen")["snipping"], true);
  set_snipping_switch(0);
  EXPECT_EQ(tried("PrintScreen")["snipping"], false);
  // No switch: Windows holds the key when it is not free.
  set_snipping_switch(std::nullopt);
  const json unknown = tried("PrintScreen");
  EXPECT_EQ(unknown["snipping"], !unknown["free"].get<bool>());
  // Nothing stays registered by the tests.
  EXPECT_TRUE(free_for_others(MOD_CONTROL | MOD_ALT, VK_F7));
}

TEST_F(KeysWindow, SnippingWritesTheSwitchAndTellsEveryWindow) {
  SavedSnippingSwitch saved;
  set_snipping_switch(1);
  const HWND window = opened();
  SettingChangeListener listener;
  const std::vector<json> got = answer(window, R"({"type": "snipping"})");
  EXPECT_EQ(got, (std::vector<json>{{{"type", "snipped"}, {"done", true}}}));
  EXPECT_EQ(snipping_switch(), DWORD(0));
  test::pump_until(
      [&] {
        const auto seen = listener.seen();
        return std::find(seen.begin(), seen.end(), L"Keyboard") != seen.end();
      },
      std::chrono::milliseconds(3000));
  const auto seen = listener.seen();
  EXPECT_NE(std::find(seen.begin(), seen.end(), L"Keyboard"), seen.end());
}

// Wine has no Settings application: the keyboard page's address opens nothing there.
TEST_F(KeysWindow, WindowsSettingsThatDoNotOpenAreReported) {
  const HWND window = opened();
  const std::string said = test::error_stream_of(
      [&] { EXPECT_TRUE(answer(window, R"({"type": "windowsSettings"})").empty()); });
  EXPECT_EQ(said.rfind("Windows Settings didn't open: ", 0), 0u) << said;
  EXPECT_NE(said.find("ms-settings:easeofaccess-keyboard"), std::string::npos) << said;
  EXPECT_TRUE(IsWindow(window));
}

TEST_F(KeysWindow, TheCloseButtonKeepsTheHotkeyAndGoesOnToTheGuide) {
  const std::string before = file_text();
  const HWND window = opened();
  SendMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_FALSE(keys_window_open());
  EXPECT_TRUE(fake_.controller_closed(window));
  EXPECT_TRUE(guide_window_open());
  guide_close();
  EXPECT_FALSE(free_for_others(MOD_CONTROL | MOD_SHIFT, VK_F10));  // registered again
  EXPECT_EQ(file_text(), before);
}

TEST_F(KeysWindow, NextWithTheSameKeysOrCloseEndsWithoutWriting) {
  const std::string before = file_text();
  for (const char* text :
       {R"({"type": "next", "hotkey": "Ctrl+Shift+F10"})", R"({"type": "close"})"}) {
    const HWND window = opened();
    fake_.raise_web_message(window, wide(text), std::nullopt);
    EXPECT_FALSE(IsWindow(window)) << text;
    EXPECT_TRUE(guide_window_open()) << text;
    guide_close();
    EXPECT_FALSE(free_for_others(MOD_CONTROL | MOD_SHIFT, VK_F10)) << text;
    EXPECT_EQ(file_text(), before) << text;
  }
}

TEST_F(KeysWindow, NextWithOtherKeysWritesThemAndRegistersThem) {
  const HWND window = opened();
  fake_.raise_web_message(window, LR"({"type": "next", "hotkey": "Ctrl+Alt+F9"})", std::nullopt);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_TRUE(guide_window_open());
  guide_close();
  EXPECT_NE(file_text().find("Ctrl+Alt+F9"), std::string::npos) << file_text();
  EXPECT_FALSE(free_for_others(MOD_CONTROL | MOD_ALT, VK_F9));
  EXPECT_TRUE(free_for_others(MOD_CONTROL | MOD_SHIFT, VK_F10));
  EXPECT_EQ(current_settings()->hotkey, "Ctrl+Alt+F9");
}

TEST_F(KeysWindow, NextWithKeysAnotherProgramHoldsShowsTheProblemAndStays) {
  HeldHotkey held(MOD_CONTROL | MOD_SHIFT | kNoRepeat, 'S');
  ASSERT_TRUE(held.held());
  const std::string before = file_text();
  const HWND window = opened();
  const auto got = answer(window, R"({"type": "next", "hotkey": "Ctrl+Shift+S"})");
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0]["type"], "problem");
  EXPECT_TRUE(got[0]["text"].is_string());
  EXPECT_TRUE(IsWindow(window));
  EXPECT_EQ(stub_calls(), Calls{});
  EXPECT_TRUE(free_for_others(MOD_CONTROL | MOD_SHIFT, VK_F10));  // still held
}

TEST_F(KeysWindow, WithoutWebView2TheChainGoesOnSilently) {
  for (const char* slot : {"CreateCoreWebView2EnvironmentWithOptions",
                           "CreateCoreWebView2Controller", "NavigateToString"}) {
    fake_.clear_failures();
    fake_.fail_at_once(slot, E_ACCESSDENIED);
    clear_stub_calls();
    std::string said = test::error_stream_of([&] {
      keys_open(true);
      settle();
    });
    EXPECT_FALSE(keys_window_open()) << slot;
    // The guide comes next and, on the same failing runtime, says it didn't open.
    EXPECT_NE(said.find("The presentation didn't open"), std::string::npos) << slot << said;
    EXPECT_FALSE(free_for_others(MOD_CONTROL | MOD_SHIFT, VK_F10)) << slot;
    EXPECT_EQ(said.find("The choice of the keys didn't open"), std::string::npos) << said;
    close_all_browser_windows();  // the next one makes its environment anew
    settle();
  }
}

TEST_F(KeysWindow, WithoutOnboardingNothingOpensWhileNoInvitationWaits) {
  keys_open(false);
  EXPECT_FALSE(keys_window_open());
  EXPECT_EQ(stub_calls(), Calls{});
  EXPECT_FALSE(free_for_others(MOD_CONTROL | MOD_SHIFT, VK_F10));
}

}  // namespace
}  // namespace tessivo::win
