// ctest: desktop
// The guide window in this process on the fake WebView2: opening and raising, the page and its
// set-up, the messages both ways, the language and sign-in pushes, the invitation step after a
// close, and the failures and stale callbacks of the frame.
#include <algorithm>

#include "../text/language_scope.h"
#include "browser_fixture.h"
#include "guide/guide_page.h"
#include "page_window/placement.h"
#include "query/google.h"
#include "settings/file_text.h"
#include "text/text.h"
#include "win/app/app_state.h"
#include "win/app/settings_in_force.h"
#include "win/base/text.h"
#include "win/guide/guide.h"
#include "win/invite/invite.h"
#include "win/preferences/preferences.h"

namespace tessivo::win {
namespace {

using nlohmann::json;

class GuideWindow : public BrowserTest {
 protected:
  void SetUp() override {
    BrowserTest::SetUp();
    fake_.set_busy_probe([] { return browser_windows_borrowed() || guide_window_borrowed(); });
  }
  void TearDown() override {
    guide_close();
    settings_close();
    invite_close();
    (void)take_invite_pending();
    drop_app_state();
    BrowserTest::TearDown();
  }

  HWND opened() {
    guide_open();
    settle();
    const HWND window = guide_window();
    EXPECT_NE(window, nullptr);
    fake_.clear_calls();
    return window;
  }
  static std::string title_of(HWND window) {
    wchar_t title[128] = L"";
    GetWindowTextW(window, title, 128);
    return narrow(title);
  }
  // Settings stored in a file of their own, as start-up leaves them.
  void store_settings(const Settings& settings) {
    const std::filesystem::path file = test::windows_path(test::fresh_dir()) / L"settings.toml";
    test::write_file(file, settings_file_text(settings));
    const auto time = settings_files().facts(file).modified;
    store_app_state(AppState{file, std::nullopt, std::make_shared<const Settings>(settings),
                             nullptr, time, time, SignedIn::unknown});
  }
  static bool invitation_shown() { return FindWindowW(L"Tessivo.invite", nullptr) != nullptr; }
};

TEST_F(GuideWindow, OpensOnceWithItsPageAndIsRaisedAndRestoredWhenOpenedAgain) {
  guide_open();
  settle();
  const HWND window = guide_window();
  ASSERT_TRUE(window);
  EXPECT_TRUE(guide_window_open());
  wchar_t name[64] = L"";
  GetClassNameW(window, name, 64);
  EXPECT_STREQ(name, L"Tessivo.guide");
  EXPECT_EQ(title_of(window), "How to use — Tessivo");
  const LONG style = GetWindowLongW(window, GWL_STYLE);
  EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX),
            LONG(WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX));
  EXPECT_EQ(style & (WS_THICKFRAME | WS_MAXIMIZEBOX), 0);
  EXPECT_EQ(window_rect(window),
            page_window_placement(work_area_at({200, 200}), WindowSize{960, 600}, 96));

  bool navigated = false;
  for (const auto& c : fake_.calls()) {
    if (c.window != window) continue;
    if (c.name == "put_DefaultBackgroundColor") EXPECT_EQ(c.detail, "255,28,28,28");
    if (c.name == "put_AreDefaultContextMenusEnabled") EXPECT_EQ(c.detail, "0");
    if (c.name == "NavigateToString") {
      navigated = true;
      EXPECT_EQ(c.detail, guide_document().value());
      EXPECT_EQ(c.detail.find("/* The clip. */"), std::string::npos);
    }
  }
  EXPECT_TRUE(navigated);

  ShowWindow(window, SW_MINIMIZE);
  ASSERT_TRUE(IsIconic(window));
  guide_open();
  settle();
  EXPECT_EQ(guide_window(), window);
  EXPECT_FALSE(IsIconic(window));
  EXPECT_TRUE(IsWindowVisible(window));
  EXPECT_EQ(count_in(window, "NavigateToString"), 1u);
  EXPECT_EQ(count_in(window, "CreateCoreWebView2Controller"), 1u);
  EXPECT_EQ(FindWindowExW(nullptr, window, L"Tessivo.guide", nullptr), nullptr);

  // WM_MOVE and WM_SIZE reach the view.
  fake_.clear_calls();
  SetWindowPos(window, nullptr, 20, 30, 900, 560, SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_GE(fake_.calls_named("NotifyParentWindowPositionChanged").size(), 1u);
  EXPECT_GE(fake_.calls_named("put_Bounds").size(), 1u);
}

TEST_F(GuideWindow, ReadyIsAnsweredWithInitAndOtherTextIsIgnored) {
  store_settings(Settings::default_for(0));
  set_google_signed_in(SignedIn::no);
  const HWND window = opened();
  page_says(window, "not json");
  page_says(window, R"({"type": 7})");
  page_says(window, R"({"type": "unknown"})");
  EXPECT_TRUE(page_messages(window).empty());
  page_says(window, R"({"type": "ready"})");
  ASSERT_EQ(page_messages(window).size(), 1u);
  const json init = page_messages(window).front();
  EXPECT_EQ(init["type"], "init");
  EXPECT_EQ(init["signedIn"], false);
  EXPECT_EQ(init["icons"].size(), 21u);
  EXPECT_EQ(init["settings"]["hotkey"], "PrintScreen");
  EXPECT_EQ(init["language"], "en");
  EXPECT_EQ(init["texts"], json::object());
  EXPECT_EQ(init["terms"], json::object());
  EXPECT_EQ(init["names"]["PrintScreen"], "PrtSc");

  // Without a stored state the sign-in is not known.
  drop_app_state();
  page_says(window, R"({"type": "ready"})");
  EXPECT_EQ(page_messages(window).back()["signedIn"], nullptr);
}

TEST_F(GuideWindow, ALanguageAppliedWhileOpenRetitlesItAndPostsTheNewTexts) {
  test::LanguageScope language(0);
  store_settings(Settings::default_for(0));
  const HWND window = opened();
  Settings german = *current_settings();
  german.language = test::code("de");
  ASSERT_TRUE(apply_settings(german));
  EXPECT_EQ(title_of(window),
            std::string(translate(test::code("de"), "How to use")) + " — Tessivo");
  EXPECT_NE(title_of(window), "How to use — Tessivo");
  const auto messages = page_messages(window);
  ASSERT_FALSE(messages.empty());
  const json& settings = messages.back();
  EXPECT_EQ(settings["type"], "settings");
  EXPECT_EQ(settings["language"], "de");
  EXPECT_EQ(settings["settings"]["language"], "de");
  EXPECT_EQ(settings["clip"], translation_section("clip"));
  EXPECT_FALSE(settings["terms"].empty());
  EXPECT_FALSE(settings.contains("icons"));
}

TEST_F(GuideWindow, TheSignInAnswerReachesOnlyAPageThatIsUp) {
  guide_open();
  const HWND window = guide_window();
  ASSERT_TRUE(window);
  guide_push_account(true);  // no controller yet: dropped
  guide_refresh();           // retitled, nothing sent
  settle();
  ASSERT_TRUE(fake_.has_web_view(window));
  EXPECT_TRUE(page_messages(window).empty());
  guide_push_account(false);
  EXPECT_EQ(page_messages(window), (std::vector<json>{{{"type", "account"}, {"signedIn", false}}}));
}

TEST_F(GuideWindow, AccountOpensGooglesAccountPageAndSettingsTheSettings) {
  const HWND window = opened();
  page_says(window, R"({"type": "settings"})");
  EXPECT_NE(settings_window(), nullptr);
  EXPECT_EQ(guide_window(), window);

  page_says(window, R"({"type": "account"})");
  settle();
  std::size_t to_account = 0;
  for (const HWND browser : browser_windows()) {
    for (const auto& address : navigations(browser)) to_account += address == kAccountPageUrl;
  }
  EXPECT_EQ(to_account, 1u);
  EXPECT_EQ(guide_window(), window);

  // The account window is there now and its navigation fails.
  fake_.fail_at_once("Navigate", E_OUTOFMEMORY);
  const std::string said = test::error_stream_of([&] {
    page_says(window, R"({"type": "account"})");
    settle();
  });
  EXPECT_EQ(said, "The Google window didn't open: " + system_message(DWORD(E_OUTOFMEMORY)) + "\n");
  EXPECT_EQ(guide_window(), window);
}

TEST_F(GuideWindow, CloseAndTheCloseButtonEndItAndOpenAPendingInvitationOnlyWhenSignedOut) {
  // A close with nothing pending opens nothing.
  for (const bool by_page : {true, false}) {
    const HWND window = opened();
    clear_stub_calls();
    if (by_page) {
      page_says(window, R"({"type": "close"})");
    } else {
      SendMessageW(window, WM_CLOSE, 0, 0);
    }
    EXPECT_FALSE(IsWindow(window)) << by_page;
    EXPECT_FALSE(guide_window_open());
    EXPECT_TRUE(fake_.controller_closed(window));
    EXPECT_FALSE(invitation_shown()) << by_page;
  }

  // The start's sign-in answer while the guide is open marks the invitation pending.
  store_settings(Settings::default_for(0));
  (void)opened();
  on_sign_in_state_at_start(false);
  for (const bool signed_in : {true, false}) {
    const HWND window = guide_window() ? guide_window() : opened();
    on_sign_in_state_at_start(false);
    ASSERT_FALSE(invitation_shown());
    if (signed_in) on_sign_in_state(true);
    clear_stub_calls();
    page_says(window, R"({"type": "close"})");
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(invitation_shown(), !signed_in) << signed_in;
    EXPECT_FALSE(take_invite_pending()) << "the mark is cleared either way";
    invite_close();
  }
}

TEST_F(GuideWindow, WithoutWebView2ItClosesAndSaysSo) {
  // No runtime: the creation fails at once.
  fake_.fail_at_once("CreateCoreWebView2EnvironmentWithOptions",
                     HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
  const std::string said = test::error_stream_of([&] {
    guide_open();
    settle();
  });
  EXPECT_EQ(said, "The presentation didn't open: WebView2 didn't start.\n");
  EXPECT_FALSE(guide_window_open());

  // A creation that fails later: the shared environment also says so in its own words.
  fake_.clear_failures();
  fake_.fail_later("CreateCoreWebView2EnvironmentWithOptions", E_FAIL);
  const std::string later = test::error_stream_of([&] {
    guide_open();
    settle();
  });
  EXPECT_NE(later.find("The presentation didn't open: WebView2 didn't start.\n"), std::string::npos)
      << later;
  EXPECT_FALSE(guide_window_open());
}

TEST_F(GuideWindow, AFailureAtEachSetUpStepClosesItWithTheBalloon) {
  // The shared environment made first, with the browser window that starts it: the failures
  // below meet the guide alone.
  (void)opened();
  guide_close();
  settle();
  for (const char* slot :
       {"CreateCoreWebView2Controller", "put_Bounds", "put_DefaultBackgroundColor",
        "get_CoreWebView2", "get_Settings", "put_IsStatusBarEnabled", "put_IsZoomControlEnabled",
        "put_AreDevToolsEnabled", "put_AreDefaultContextMenusEnabled",
        "put_AreBrowserAcceleratorKeysEnabled", "add_WebMessageReceived", "NavigateToString",
        "MoveFocus"}) {
    fake_.clear_failures();
    fake_.fail_at_once(slot, E_ACCESSDENIED);
    const std::string said = test::error_stream_of([&] {
      guide_open();
      settle();
    });
    // The platform's message alone.
    EXPECT_EQ(said, "The presentation didn't open: " + system_message(DWORD(E_ACCESSDENIED)) + "\n")
        << slot;
    EXPECT_FALSE(guide_window_open()) << slot;
  }
  fake_.clear_failures();
  fake_.fail_later("CreateCoreWebView2Controller", E_FAIL);
  const std::string said = test::error_stream_of([&] {
    guide_open();
    settle();
  });
  EXPECT_NE(said.find("The presentation didn't open: "), std::string::npos) << said;
  EXPECT_FALSE(guide_window_open());
}

TEST_F(GuideWindow, LateCallbacksOfAClosedOrReplacedGuideLeaveTheOpenOneAlone) {
  // Closed while the environment is being made: no controller is asked for.
  guide_open();
  HWND first = guide_window();
  guide_close();
  settle();
  EXPECT_EQ(count_in(first, "CreateCoreWebView2Controller"), 0u);

  // Closed and opened again before the first controller came, whose Close then fails: the
  // first is let go without a word, the second is set up and stays.
  guide_open();
  first = guide_window();
  guide_close();
  guide_open();
  const HWND second = guide_window();
  fake_.fail_at_once("Close", E_FAIL);
  const std::string said = test::error_stream_of([&] { settle(); });
  fake_.clear_failures();
  EXPECT_EQ(said, "");
  EXPECT_NE(first, second);
  EXPECT_EQ(count_in(first, "Close"), 1u);
  EXPECT_EQ(count_in(first, "NavigateToString"), 0u);
  EXPECT_EQ(count_in(second, "NavigateToString"), 1u);
  EXPECT_EQ(guide_window(), second);
  EXPECT_TRUE(IsWindow(second));
  page_says(second, R"({"type": "ready"})");
  EXPECT_EQ(page_messages(second).size(), 1u);
}

}  // namespace
}  // namespace tessivo::win
