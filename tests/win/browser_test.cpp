// ctest: desktop
// The shared environment, the browser windows, the spare window and the sign-in question, in
// this process on the fake WebView2.
#include "browser/page_scripts.h"
#include "browser_fixture.h"
#include "query/google.h"
#include "query/scripts.h"
#include "win/base/text.h"
#include "win/browser/spare_window.h"

namespace tessivo::win {
namespace {

const HRESULT kNoRuntime = HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);

using Environments = BrowserTest;

TEST_F(Environments, PageWindowsAreAnsweredInOrderBeforeAnyBrowserWindowGetsItsController) {
  std::vector<std::string> answered;
  for (const char* name : {"settings", "keys", "guide"}) {
    with_webview_environment([&, name](wv2::ICoreWebView2Environment* environment) {
      answered.push_back(std::string(name) + (environment ? "" : " without") +
                         (count("CreateCoreWebView2Controller") ? " after a controller" : ""));
    });
  }
  EXPECT_TRUE(answered.empty());  // the environment is on its way
  settle();
  EXPECT_EQ(answered, (std::vector<std::string>{"settings", "keys", "guide"}));
  EXPECT_EQ(fake_.environments_created(), 1);
  EXPECT_TRUE(spare() && spare()->fresh);  // the spare window that started it

  // The environment exists: answered before the call returns.
  bool at_once = false;
  with_webview_environment(
      [&](wv2::ICoreWebView2Environment* environment) { at_once = environment; });
  EXPECT_TRUE(at_once);
  EXPECT_EQ(fake_.environments_created(), 1);
}

TEST_F(Environments, TheOptionsAndTheUserDataFolder) {
  settled_spare();
  const auto seen = fake_.environment_seen();
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->arguments,
            "--disable-background-timer-throttling --disable-renderer-backgrounding "
            "--disable-backgrounding-occluded-windows "
            "--disable-features=CalculateNativeWinOcclusion");
  EXPECT_EQ(seen->arguments.size(), 158u);
  EXPECT_EQ(seen->browser_folder, "(none)");
  EXPECT_EQ(seen->language, "");
  EXPECT_FALSE(seen->single_sign_on);
  const std::filesystem::path data = browser_data_dir();
  EXPECT_EQ(seen->user_data, narrow(data.native()));
  EXPECT_TRUE(std::filesystem::is_directory(data));  // made with its parents
}

TEST_F(Environments, WithoutARuntimeTheRequestGetsNothingNoWindowStaysAndALaterOneTriesAgain) {
  fake_.fail_at_once("CreateCoreWebView2EnvironmentWithOptions", kNoRuntime);
  int nothing = 0;
  const std::string errors = test::error_stream_of([&] {
    with_webview_environment([&](wv2::ICoreWebView2Environment* e) { nothing += e == nullptr; });
    EXPECT_EQ(nothing, 1);
    EXPECT_TRUE(browser_windows().empty());
    EXPECT_EQ(FindWindowW(kBrowserWindowClass, nullptr), nullptr);
    with_webview_environment([&](wv2::ICoreWebView2Environment* e) { nothing += e == nullptr; });
    settle();
  });
  EXPECT_EQ(nothing, 2);
  EXPECT_EQ(count("CreateCoreWebView2EnvironmentWithOptions"), 2u);
  EXPECT_EQ(errors, "");  // the spare window's creator drops it silently
  // Its creator gets the text.
  const auto made = create_browser_window(false);
  ASSERT_FALSE(made);
  EXPECT_EQ(made.error().text(), "WebView2 didn't start: " + hresult_error(kNoRuntime).text());
}

TEST_F(Environments, ASecondWindowWhileStartingWaitsForTheSameCreation) {
  const auto first = create_browser_window(false);
  const auto second = create_browser_window(false);
  ASSERT_TRUE(first && second);
  settle();
  EXPECT_EQ(fake_.environments_created(), 1);
  EXPECT_EQ(fake_.hosts(), (std::vector<HWND>{*first, *second}));
}

TEST_F(Environments, ALaterFailureWithNoWindowLeftShowsOneNotice) {
  fake_.fail_later("CreateCoreWebView2EnvironmentWithOptions", E_ACCESSDENIED);
  ensure_spare_browser_window();
  ASSERT_EQ(browser_windows().size(), 1u);
  close_all_browser_windows();
  const std::string errors = test::error_stream_of([&] { settle(); });
  EXPECT_EQ(errors,
            "The Google window didn't open: " + system_message(DWORD(E_ACCESSDENIED)) + "\n");
}

TEST_F(Environments, ALaterFailureFailsEveryWindowWithoutAController) {
  fake_.fail_later("CreateCoreWebView2EnvironmentWithOptions", E_ACCESSDENIED);
  const auto made = create_browser_window(false);
  ASSERT_TRUE(made);
  store(*made, request(QueryKind::Button), "https://www.google.com/ai");
  const std::string errors = test::error_stream_of([&] { settle(); });
  EXPECT_TRUE(browser_windows().empty());
  EXPECT_FALSE(IsWindow(*made));
  EXPECT_EQ(errors, "Ask: " + hresult_error(E_ACCESSDENIED).text() + "\n");
}

// A page window's fallback opens the next window of the first-run chain, which asks again.
TEST_F(Environments, ARequestQueuedWhileFailuresAreAnsweredGetsNothingToo) {
  for (const bool later : {false, true}) {
    SCOPED_TRACE(later ? "a later failure" : "an immediate failure");
    fake_.clear_failures();
    if (later) {
      fake_.fail_later("CreateCoreWebView2EnvironmentWithOptions", E_FAIL);
    } else {
      fake_.fail_at_once("CreateCoreWebView2EnvironmentWithOptions", E_FAIL);
    }
    std::vector<std::string> answers;
    (void)test::error_stream_of([&] {
      with_webview_environment([&](wv2::ICoreWebView2Environment* e) {
        answers.push_back(e ? "language chooser" : "language chooser without");
        with_webview_environment([&](wv2::ICoreWebView2Environment* e2) {
          answers.push_back(e2 ? "keys" : "keys without");
        });
      });
      settle();
    });
    EXPECT_EQ(answers, (std::vector<std::string>{"language chooser without", "keys without"}));
    close_all_browser_windows();
  }
}

using Windows = BrowserTest;

TEST_F(Windows, TheControllerIsSetUpInOrderAndOpensThePendingAddress) {
  const auto made = create_browser_window(false);
  ASSERT_TRUE(made);
  ASSERT_TRUE(navigate_browser_window(*made, "https://www.google.com/search?q=1"));
  settle();
  std::vector<std::string> names;
  for (const auto& call : fake_.calls()) {
    if (call.window == *made && call.name != "get_CoreWebView2" && call.name != "get_Source" &&
        call.name != "CreateCoreWebView2Controller") {
      names.push_back(call.name);
    }
  }
  const std::vector<std::string> expected = {"put_Bounds",
                                             "put_IsVisible",
                                             "put_DefaultBackgroundColor",
                                             "AddScriptToExecuteOnDocumentCreated",
                                             "AddScriptToExecuteOnDocumentCreated",
                                             "AddScriptToExecuteOnDocumentCreated",
                                             "add_NewWindowRequested",
                                             "add_DocumentTitleChanged",
                                             "add_DOMContentLoaded",
                                             "add_NavigationCompleted",
                                             "add_NavigationStarting",
                                             "add_WebMessageReceived",
                                             "add_PermissionRequested",
                                             "Navigate"};
  ASSERT_GE(names.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + long(expected.size())),
            expected);
  RECT client{};
  GetClientRect(*made, &client);
  EXPECT_EQ(fake_.calls_named("put_Bounds").front().detail,
            "0,0," + std::to_string(client.right) + "," + std::to_string(client.bottom));
  EXPECT_EQ(fake_.calls_named("put_IsVisible").front().detail, "1");
  EXPECT_EQ(fake_.calls_named("put_DefaultBackgroundColor").front().detail, "255,32,32,32");
  const auto scripts = fake_.calls_named("AddScriptToExecuteOnDocumentCreated");
  EXPECT_EQ(scripts[0].detail, page_trims_script());
  EXPECT_EQ(scripts[1].detail, sign_in_bar_script());
  EXPECT_EQ(scripts[2].detail, speech_script());
  EXPECT_EQ(navigations(*made), (std::vector<std::string>{"https://www.google.com/search?q=1"}));
  EXPECT_TRUE(count("MoveFocus") == 0) << "a hidden window keeps the focus where it is";
  wchar_t caption[64] = L"";
  GetWindowTextW(*made, caption, 64);
  EXPECT_STREQ(caption, L"Tessivo");
  EXPECT_FALSE(IsWindowVisible(*made));
}

TEST_F(Windows, AFailingSetUpClosesTheControllerAndFailsTheWindow) {
  const struct {
    const char* slot;
    bool with_request;
  } cases[] = {{"put_DefaultBackgroundColor", false},
               {"AddScriptToExecuteOnDocumentCreated", false},
               {"add_PermissionRequested", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.slot);
    fake_.clear_failures();
    clear_stub_calls();
    settled_spare();  // the environment exists
    fake_.fail_at_once(c.slot, E_ACCESSDENIED);
    const auto made = create_browser_window(false);
    ASSERT_TRUE(made);
    if (c.with_request) store(*made, request(QueryKind::Button), "https://www.google.com/ai");
    const std::string errors = test::error_stream_of([&] { settle(); });
    EXPECT_TRUE(fake_.controller_closed(*made));
    EXPECT_FALSE(IsWindow(*made));
    EXPECT_EQ(browser_windows().size(), 1u);  // the spare alone
    if (c.with_request) {
      EXPECT_EQ(errors, "Ask: " + hresult_error(E_ACCESSDENIED).text() + "\n");
    } else {
      EXPECT_EQ(errors,
                "The Google window didn't open: " + system_message(DWORD(E_ACCESSDENIED)) + "\n");
    }
    close_all_browser_windows();
  }
}

TEST_F(Windows, AControllerThatArrivesAfterTheWindowClosedIsClosedAtOnce) {
  settled_spare();
  const auto made = create_browser_window(false);
  ASSERT_TRUE(made);
  SendMessageW(*made, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(*made));
  settle();
  EXPECT_TRUE(fake_.controller_closed(*made));
  const std::vector<HWND> left = browser_windows();
  EXPECT_EQ(left.size(), 1u);
  EXPECT_TRUE(std::find(left.begin(), left.end(), *made) == left.end());
}

TEST_F(Windows, OpenBrowserWindowReusesAVisibleOneAndMakesANewOneAfterItClosed) {
  ASSERT_TRUE(open_browser_window("https://accounts.google.com/"));
  settle();
  const HWND first = browser_windows().back();
  EXPECT_TRUE(IsWindowVisible(first));
  ASSERT_TRUE(open_browser_window("https://accounts.google.com/ServiceLogin"));
  settle();
  EXPECT_EQ(browser_windows().back(), first);
  EXPECT_EQ(navigations(first),
            (std::vector<std::string>{"https://accounts.google.com/",
                                      "https://accounts.google.com/ServiceLogin"}));
  // Centred on the work area, 960 wide (or 45%) and 88% high.
  RECT r{};
  GetWindowRect(first, &r);
  MONITORINFO info{};
  info.cbSize = sizeof info;
  GetMonitorInfoW(MonitorFromWindow(first, MONITOR_DEFAULTTONEAREST), &info);
  const long width = info.rcWork.right - info.rcWork.left;
  EXPECT_EQ(r.right - r.left, std::max(std::min(width, 960L), width * 45 / 100));
  SendMessageW(first, WM_CLOSE, 0, 0);
  ASSERT_TRUE(open_browser_window("https://accounts.google.com/"));
  EXPECT_NE(browser_windows().back(), first);
}

TEST_F(Windows, ACaptionIsCutTo80CharactersAndPageTitlesNoLongerReplaceIt) {
  const HWND window = settled_window();
  const auto caption = [&] {
    wchar_t text[256] = L"";
    GetWindowTextW(window, text, 256);
    return narrow(text);
  };
  fake_.raise_document_title_changed(window, L"Google Search");
  EXPECT_EQ(caption(), "Google Search");
  set_browser_title(window, " \n ");
  EXPECT_EQ(caption(), "Google Search");
  set_browser_title(window, std::string(81, 'x'));
  EXPECT_EQ(caption(), std::string(80, 'x') + "… — Tessivo");
  set_browser_title(window, "what\n\tis   this?");
  EXPECT_EQ(caption(), "what is this? — Tessivo");
  fake_.raise_document_title_changed(window, L"Another page");
  EXPECT_EQ(caption(), "what is this? — Tessivo");
}

TEST_F(Windows, WindowsBesideTheSameSelectionCascadeBy32Pixels) {
  const IntRect selection{100, 100, 300, 200};
  std::vector<RECT> placed;
  for (int i = 0; i < 3; ++i) {
    const HWND window = settled_window();
    store(window, request(QueryKind::Button), "https://www.google.com/ai", false, selection);
    place_browser_next_to_selection(window);
    RECT r{};
    GetWindowRect(window, &r);
    placed.push_back(r);
    EXPECT_TRUE(IsWindowVisible(window));
  }
  for (int i = 1; i < 3; ++i) {
    EXPECT_EQ(placed[i].left - placed[0].left, 32 * i);
    EXPECT_EQ(placed[i].top - placed[0].top, 32 * i);
  }
  EXPECT_EQ(placed[0].top, 100);
}

TEST_F(Windows, CloseIfHiddenClosesOnlyAHiddenWindowThatIsNotTheSpare) {
  const HWND spare_window = settled_spare();
  const HWND shown = settled_window();
  const HWND hidden = settled_window();
  bring_browser_to_front(shown);
  for (const HWND w : {spare_window, shown, hidden}) SendMessageW(w, kCloseIfHidden, 0, 0);
  EXPECT_EQ(browser_windows(), (std::vector<HWND>{spare_window, shown}));
  EXPECT_TRUE(fake_.controller_closed(hidden));
  EXPECT_FALSE(IsWindow(hidden));
}

TEST_F(Windows, ClosingAsksForTheSignInAgainAndReloadsTheSpareAfterAVisitToTheAccountsSite) {
  const HWND spare_window = settled_spare();
  for (const bool visited : {false, true}) {
    SCOPED_TRACE(visited ? "visited" : "not visited");
    const HWND window = settled_window();
    if (visited)
      fake_.raise_navigation_starting(window, "https://accounts.google.com/signin", true, false);
    const std::size_t cookies = count("GetCookies");
    const std::size_t reloads = navigations(spare_window).size();
    SendMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(count("GetCookies"), cookies + 1);
    EXPECT_EQ(navigations(spare_window).size(), reloads + (visited ? 1 : 0));
    settle();
  }
}

using Spare = BrowserTest;

TEST_F(Spare, OpeningTheEditorWithinHalfAnHourDoesNotReloadIt) {
  const HWND window = settled_spare();
  EXPECT_EQ(navigations(window), (std::vector<std::string>{std::string(kAiModeUrl)}));
  EXPECT_FALSE(IsWindowVisible(window));
  now_ += 1799s;
  ensure_spare_browser_window();
  EXPECT_EQ(navigations(window).size(), 1u);
  now_ += 1s;
  ensure_spare_browser_window();
  EXPECT_EQ(navigations(window).size(), 2u);
  // While it loads, nothing more, however old it gets.
  now_ += 10000s;
  ensure_spare_browser_window();
  EXPECT_EQ(navigations(window).size(), 2u);
  settle();
  EXPECT_TRUE(spare()->fresh);
  EXPECT_EQ(browser_windows().size(), 1u);
}

TEST_F(Spare, APageOtherThanTheEmptyAiModePageLeavesItStale) {
  fake_.answer(std::string(kAiModeUrl), {"https://www.google.com/search?udm=50&q=earlier"});
  ensure_spare_browser_window();
  settle();
  ASSERT_TRUE(spare());
  EXPECT_EQ(fake_.source(window_of(spare()->window)),
            "https://www.google.com/search?udm=50&q=earlier");
  EXPECT_FALSE(spare()->fresh);
  EXPECT_FALSE(spare()->loading);
}

TEST_F(Spare, AQueryThatTakesItLeavesNoSpareUntilTheTimerMakesANewOne) {
  const HWND taken = settled_spare();
  store(taken, request(QueryKind::Button), std::string(kAiModeUrl), true);
  EXPECT_FALSE(spare());
  const DWORD armed = GetTickCount();
  arm_spare_window_timer();
  const UINT_PTR timer = with_browser_windows([](BrowserWindows& s) { return s.spare_timer; });
  EXPECT_NE(timer, 0u);
  arm_spare_window_timer();  // a second query within the 3000 ms
  EXPECT_EQ(with_browser_windows([](BrowserWindows& s) { return s.spare_timer; }), timer);
  ASSERT_TRUE(test::pump_until([&] { return spare().has_value(); }, 10s));
  EXPECT_GE(GetTickCount() - armed, 2900u);
  EXPECT_EQ(with_browser_windows([](BrowserWindows& s) { return s.spare_timer; }), 0u);
  settle();
  const HWND renewed = window_of(spare()->window);
  EXPECT_NE(renewed, taken);
  EXPECT_FALSE(IsWindowVisible(renewed));
  EXPECT_EQ(navigations(renewed), (std::vector<std::string>{std::string(kAiModeUrl)}));
  EXPECT_TRUE(spare()->fresh);
}

TEST_F(Spare, WithoutWebView2EachCallTriesAgainQuietly) {
  fake_.fail_at_once("CreateCoreWebView2EnvironmentWithOptions", kNoRuntime);
  const std::string errors = test::error_stream_of([&] {
    for (int i = 0; i < 3; ++i) ensure_spare_browser_window();
  });
  EXPECT_EQ(errors, "");
  EXPECT_EQ(count("CreateCoreWebView2EnvironmentWithOptions"), 3u);
  EXPECT_TRUE(browser_windows().empty());
}

using SignIn = BrowserTest;

TEST_F(SignIn, TheSignInCookiesDecide) {
  const struct {
    std::vector<std::string> cookies;
    bool signed_in;
  } cases[] = {
      {{"SAPISID"}, false}, {{"__Secure-3PSID"}, true}, {{"NID", "SID"}, true}, {{}, false}};
  settled_spare();
  for (const auto& c : cases) {
    fake_.set_cookies(c.cookies);
    std::optional<bool> answer;
    query_google_sign_in([&](bool signed_in) { answer = signed_in; });
    EXPECT_FALSE(answer);  // later, through the message loop
    settle();
    EXPECT_EQ(answer, c.signed_in) << (c.cookies.empty() ? "none" : c.cookies.back());
  }
  EXPECT_EQ(fake_.calls_named("GetCookies").back().detail, "https://www.google.com/");
}

TEST_F(SignIn, QuestionsBeforeAnyControllerGoThroughTheFirstOneAfterItsFirstPageStarted) {
  std::vector<int> answers;
  query_google_sign_in([&](bool) { answers.push_back(1); });
  query_google_sign_in([&](bool) { answers.push_back(2); });
  ASSERT_EQ(browser_windows().size(), 1u);  // the spare window, made for them
  settle();
  EXPECT_EQ(answers, (std::vector<int>{1, 2}));
  std::vector<std::string> order;
  for (const auto& call : fake_.calls()) {
    if (call.name == "Navigate" || call.name == "GetCookies") order.push_back(call.name);
  }
  EXPECT_EQ(order, (std::vector<std::string>{"Navigate", "GetCookies", "GetCookies"}));
}

TEST_F(SignIn, AnUnreadableStateDropsTheAnswerWithOneLine) {
  settled_spare();
  for (const bool later : {false, true}) {
    fake_.clear_failures();
    if (later) {
      fake_.fail_later("GetCookies", E_ABORT);
    } else {
      fake_.fail_at_once("GetCookies", E_ABORT);
    }
    bool called = false;
    const std::string errors = test::error_stream_of([&] {
      query_google_sign_in([&](bool) { called = true; });
      settle();
    });
    EXPECT_FALSE(called);
    EXPECT_EQ(errors, "Whether anyone is signed in to Google is unknown: " +
                          hresult_error(E_ABORT).text() + "\n");
  }
}

}  // namespace
}  // namespace tessivo::win
