// ctest: desktop
// What navigations in a browser window may do, and the pending script of a new document, in
// this process on the fake WebView2. Web addresses go to the prefix's recorded https handler.
#include "../support/win_browser.h"
#include "browser_fixture.h"
#include "query/google.h"
#include "win/base/error.h"

namespace tessivo::win {
namespace {

using Navigation = BrowserTest;

// The addresses opened in the default browser once the handler had its time.
std::vector<std::string> opened_after(const test::BrowserLog& log, std::size_t expected) {
  test::pump_until([&] { return log.openings().size() >= expected; }, expected ? 20s : 1500ms);
  return log.openings();
}

TEST_F(Navigation, LinksThatLeaveGoogleOpenInTheDefaultBrowserAndThePageStays) {
  const HWND window = settled_spare();
  const std::string page = fake_.source(window);
  const struct {
    std::string address;
    bool user, redirected;
    bool outside;
  } cases[] = {
      {"https://example.org/result", true, false, true},
      {"https://www.google.com/url?q=https://example.org/", true, false, true},
      {"http://news.google.com/goto?u=1", true, false, true},
      {"https://www.google.com/search?q=more", true, false, false},
      {"https://WWW.GOOGLE.COM:443/search?q=caps", true, false, false},
      {"https://www.google.com/urlx", true, false, false},
      {"https://example.org/redirected", true, true, false},
      {"https://example.org/by-script", false, false, false},
      {"ftp://example.org/file", true, false, false},
  };
  std::vector<std::string> expected;
  test::BrowserLog log;
  for (const auto& c : cases) {
    const auto started = fake_.raise_navigation_starting(window, c.address, c.user, c.redirected);
    EXPECT_EQ(started.cancelled, c.outside) << c.address;
    if (c.outside) expected.push_back(c.address);
  }
  EXPECT_EQ(opened_after(log, expected.size()), expected);
  EXPECT_EQ(fake_.source(window), page);
}

TEST_F(Navigation, NewWindowsNeverOpenInsideAndOnlyPlainWebAddressesReachTheBrowser) {
  const HWND window = settled_spare();
  test::BrowserLog log;
  const struct {
    std::string address;
    bool opened;
  } cases[] = {
      {"https://example.org/popup?x=1", true},
      {"http://example.org/", true},
      {"file:///C:/windows/system32/calc.exe", false},
      {"javascript:alert(1)", false},
      {"ms-settings:easeofaccess-keyboard", false},
      {"https://example.org/\" --disable-web-security", false},
      {"https://example.org/a b", false},
      {"https://example.org/\x07", false},
      {"https://b\xC3\xBC"
       "cher.example/",
       false},
  };
  std::vector<std::string> expected;
  for (const auto& c : cases) {
    EXPECT_TRUE(fake_.raise_new_window_requested(window, c.address)) << c.address;
    if (c.opened) expected.push_back(c.address);
  }
  EXPECT_EQ(opened_after(log, expected.size()), expected);
  EXPECT_EQ(browser_windows().size(), 1u);
}

TEST_F(Navigation, ImageSearchResultsSwitchToExactMatchesWhileAnImagesQueryRuns) {
  const HWND window = settled_window();
  const std::string results = "https://www.google.com/search?vsrid=abc&udm=26&q=x";
  EXPECT_FALSE(fake_.raise_navigation_starting(window, results, false, true).cancelled);
  with_browser_list([&](BrowserWindowList& l) {
    l.store_running_request(handle_value(window), request(QueryKind::Button, Mode::images));
  });
  EXPECT_TRUE(fake_.raise_navigation_starting(window, results, false, true).cancelled);
  EXPECT_FALSE(
      fake_
          .raise_navigation_starting(window, "https://www.google.com/search?vsrid=abc", false, true)
          .cancelled);
  settle();
  EXPECT_EQ(navigations(window),
            (std::vector<std::string>{"https://www.google.com/search?vsrid=abc&udm=48&q=x"}));
}

TEST_F(Navigation, TheMicrophoneIsAllowedOnlyToASpokenQuestionOnGooglesSearchSite) {
  const HWND window = settled_window();
  const int microphone = wv2::COREWEBVIEW2_PERMISSION_KIND_MICROPHONE;
  const int camera = wv2::COREWEBVIEW2_PERMISSION_KIND_CAMERA;
  const struct {
    const char* name;
    std::optional<QueryKind> pending;
    std::optional<QueryKind> running;
    std::string origin;
    int kind;
    int state;
  } cases[] = {
      {"spoken, pending", QueryKind::Voice, std::nullopt, "https://www.google.com/", microphone, 1},
      {"spoken, running", std::nullopt, QueryKind::Voice, "https://www.google.com/", microphone, 1},
      {"a button query pending", QueryKind::Button, QueryKind::Voice, "https://www.google.com/",
       microphone, 0},
      {"no query", std::nullopt, std::nullopt, "https://www.google.com/", microphone, 0},
      {"another site", QueryKind::Voice, std::nullopt, "https://example.org/", microphone, 0},
      {"http", QueryKind::Voice, std::nullopt, "http://www.google.com/", microphone, 0},
      {"the camera", QueryKind::Voice, std::nullopt, "https://www.google.com/", camera, 0},
  };
  for (const auto& c : cases) {
    with_browser_list([&](BrowserWindowList& l) {
      auto* record = l.find(handle_value(window));
      record->pending_request = c.pending ? std::optional(request(*c.pending)) : std::nullopt;
      record->running_request = c.running ? std::optional(request(*c.running)) : std::nullopt;
    });
    EXPECT_EQ(fake_.raise_permission_requested(window, c.origin, c.kind), c.state) << c.name;
  }
}

TEST_F(Navigation, ADocumentOfAnOlderNavigationDoesNotRunThePendingScript) {
  const HWND window = settled_window();
  store(window, request(QueryKind::Button, Mode::chat, "ask()"), "https://www.google.com/ai");
  const uint64_t newest =
      fake_.raise_navigation_starting(window, "https://www.google.com/ai", false, false, 50).id;
  fake_.raise_dom_content_loaded(window, newest - 1);
  EXPECT_EQ(count("ExecuteScript"), 0u);
  fake_.raise_dom_content_loaded(window, newest);
  ASSERT_EQ(count("ExecuteScript"), 1u);
  EXPECT_EQ(fake_.calls_named("ExecuteScript").front().detail, "ask()");
  // Shown beside nothing: it serves no selection, so it only comes to the front.
  EXPECT_TRUE(IsWindowVisible(window));
  // A new document runs the running button query again; a spoken question is dropped instead.
  fake_.raise_dom_content_loaded(window, newest);
  EXPECT_EQ(count("ExecuteScript"), 2u);
  with_browser_list([&](BrowserWindowList& l) {
    l.store_running_request(handle_value(window), request(QueryKind::Voice));
  });
  fake_.raise_dom_content_loaded(window, newest);
  EXPECT_EQ(count("ExecuteScript"), 2u);
}

TEST_F(Navigation, AScriptThatCannotStartFailsTheQuery) {
  const HWND window = settled_window();
  store(window, request(QueryKind::Button), "https://www.google.com/ai");
  fake_.fail_at_once("ExecuteScript", E_INVALIDARG);
  const std::string errors = test::error_stream_of(
      [&] { fake_.raise_dom_content_loaded(window, fake_.navigation_id(window)); });
  // The picture (none here) could not go to the clipboard: the failure alone.
  EXPECT_EQ(errors, "Ask: " + hresult_error(E_INVALIDARG).text() + "\n");
  EXPECT_TRUE(IsWindowVisible(window));
  EXPECT_FALSE(with_browser_list([&](BrowserWindowList& l) {
    return l.find(handle_value(window))->running_request.has_value();
  }));
}

TEST_F(Navigation, AFailedLoadIsTriedOnceMoreThenTheQueryFails) {
  const HWND window = settled_window();
  const std::string address = "https://www.google.com/ai";
  store(window, request(QueryKind::Button), address);
  const std::size_t before = navigations(window).size();
  const auto fail = [&](uint64_t id, int web_error, std::optional<int> http) {
    return test::error_stream_of(
        [&] { fake_.raise_navigation_completed(window, id, false, web_error, http); });
  };
  const uint64_t id = fake_.raise_navigation_starting(window, address, false, false).id;
  fail(id, wv2::COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED, 0);  // cancelled: nothing
  fail(id - 1, 6, 0);                                                  // older: nothing
  EXPECT_EQ(navigations(window).size(), before);
  EXPECT_EQ(fail(id, 6, std::nullopt), "");  // the server did not answer: once more
  EXPECT_EQ(navigations(window).size(), before + 1);
  EXPECT_EQ(navigations(window).back(), address);
  EXPECT_EQ(fail(id, 6, 0), "Ask: Google's page didn't open.\n");
  EXPECT_EQ(fail(id, 6, 0), "");  // no query left: nothing
}

TEST_F(Navigation, AnErrorPageWhileAQueryRunsIsLeftToItsScript) {
  const HWND window = settled_window();
  store(window, request(QueryKind::Button), "https://www.google.com/ai");
  fake_.raise_dom_content_loaded(window, fake_.navigation_id(window));  // the script runs
  const std::size_t before = navigations(window).size();
  const std::string errors = test::error_stream_of([&] {
    fake_.raise_navigation_completed(window, fake_.navigation_id(window), false, 2, 500);
  });
  EXPECT_EQ(navigations(window).size(), before);
  EXPECT_EQ(errors, "");
}

TEST_F(Navigation, AReturnFromGooglesSignInReloadsTheSpareAndAsksOnce) {
  const HWND spare_window = settled_spare();
  const HWND window = settled_window();
  const std::size_t reloads = navigations(spare_window).size();
  const std::size_t cookies = count("GetCookies");
  fake_.raise_navigation_starting(window, "https://accounts.google.com/ServiceLogin", true, false);
  fake_.set_source(window, "https://accounts.google.com/ServiceLogin");
  fake_.raise_dom_content_loaded(window,
                                 fake_.navigation_id(window));  // still on the accounts site
  EXPECT_EQ(count("GetCookies"), cookies);
  fake_.set_source(window, "https://www.google.com/search?udm=50");
  fake_.raise_dom_content_loaded(window, fake_.navigation_id(window));
  EXPECT_EQ(navigations(spare_window).size(), reloads + 1);
  EXPECT_EQ(count("GetCookies"), cookies + 1);
  fake_.raise_dom_content_loaded(window, fake_.navigation_id(window));
  EXPECT_EQ(count("GetCookies"), cookies + 1);
  // The spare window's own visit does not count as a return.
  fake_.raise_navigation_starting(spare_window, "https://accounts.google.com/", true, false);
  fake_.set_source(spare_window, "https://www.google.com/search?udm=50");
  fake_.raise_dom_content_loaded(spare_window, fake_.navigation_id(spare_window));
  EXPECT_EQ(count("GetCookies"), cookies + 1);
}

TEST_F(Navigation, APendingAddressThatCannotOpenFailsThePendingQuery) {
  const HWND window = settled_window();
  store(window, request(QueryKind::Button), "https://www.google.com/ai");
  with_browser_list([&](BrowserWindowList& l) {
    l.set_pending_url(handle_value(window), "https://www.google.com/search?udm=48");
  });
  fake_.fail_at_once("Navigate", E_OUTOFMEMORY);
  EXPECT_EQ(test::error_stream_of([&] { SendMessageW(window, kNavigatePending, 0, 0); }),
            "Ask: " + hresult_error(E_OUTOFMEMORY).text() + "\n");
  with_browser_list([&](BrowserWindowList& l) { l.set_pending_url(handle_value(window), "x"); });
  const std::string errors =
      test::error_stream_of([&] { SendMessageW(window, kNavigatePending, 0, 0); });
  EXPECT_EQ(errors,
            "The Google window didn't open: " + system_message(DWORD(E_OUTOFMEMORY)) + "\n");
}

}  // namespace
}  // namespace tessivo::win
