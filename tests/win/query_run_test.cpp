// Queries in real browser windows on the fake WebView2: the script at the page's document, the
// page's reports by their source, and the commands to a spoken question's page.
#include "win/browser/query_run.h"

#include "browser_fixture.h"
#include "query/google.h"

namespace tessivo::win {
namespace {

using Queries = BrowserTest;

const IntRect kSelection{100, 100, 300, 200};

// What went to the page as plain strings (the commands), unlike the JSON messages.
std::vector<std::string> posted_strings(const test::FakeWebView2& fake, HWND window) {
  std::vector<std::string> out;
  for (const auto& call : fake.calls_named("PostWebMessageAsString")) {
    if (call.window == window) out.push_back(call.detail);
  }
  return out;
}

bool running(HWND window) {
  return with_browser_list([&](BrowserWindowList& l) {
    const auto* record = l.find(handle_value(window));
    return record && record->running_request.has_value();
  });
}

TEST_F(Queries, TheScriptRunsAtTheDocumentAndTheWindowShowsBesideTheSelection) {
  ASSERT_TRUE(open_query_in_browser(kAiModeUrl, request(QueryKind::Button, Mode::chat, "ask()"),
                                    kSelection));
  ASSERT_EQ(browser_windows().size(), 1u);
  const HWND window = browser_windows().front();
  EXPECT_FALSE(IsWindowVisible(window));
  settle();
  EXPECT_EQ(navigations(window), std::vector<std::string>{std::string(kAiModeUrl)});
  ASSERT_EQ(count("ExecuteScript"), 1u);
  EXPECT_EQ(fake_.calls_named("ExecuteScript").front().detail, "ask()");
  EXPECT_TRUE(IsWindowVisible(window));
  wchar_t title[64]{};
  GetWindowTextW(window, title, 64);
  EXPECT_EQ(std::wstring(title), L"Ask \u2014 Tessivo");
  EXPECT_TRUE(running(window));
}

TEST_F(Queries, OnlyAStringFromGooglesHttpsPageActs) {
  const HWND window = settled_window();
  const struct {
    const char* name;
    std::optional<std::string> source;
    bool is_string;
    bool acts;
  } cases[] = {
      {"Google's page, a string", std::nullopt, true, true},
      {"Google's page, no string", std::nullopt, false, false},
      {"another site", "https://example.org/", true, false},
      {"Google over http", "http://www.google.com/search", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    store(window, request(QueryKind::Button), std::string(kAiModeUrl), false, kSelection);
    fake_.set_source(window, "https://www.google.com/search?udm=50&q=x");
    fake_.raise_dom_content_loaded(window, fake_.navigation_id(window));
    ASSERT_TRUE(running(window));
    fake_.raise_web_message(window, c.is_string ? L"sent" : L"{\"a\":1}", c.source, c.is_string);
    EXPECT_EQ(running(window), !c.acts);
    with_browser_list([&](BrowserWindowList& l) { l.clear_requests(handle_value(window)); });
  }
}

TEST_F(Queries, AFailureShowsTheWindowAndTellsTheUser) {
  const HWND window = settled_window();
  store(window, request(QueryKind::Button), std::string(kAiModeUrl), false, kSelection);
  fake_.set_source(window, "https://www.google.com/search?udm=50&q=x");
  fake_.raise_dom_content_loaded(window, fake_.navigation_id(window));
  const std::string errors =
      test::error_stream_of([&] { fake_.raise_web_message(window, L"No question field."); });
  EXPECT_EQ(errors, "Ask: No question field.\n");  // no picture, so no paste hint
  EXPECT_TRUE(IsWindowVisible(window));
  EXPECT_FALSE(running(window));
}

TEST_F(Queries, StopAndAbortReachTheSpokenQuestionsPageAndAHiddenWindowGoes) {
  const HWND window = settled_window();
  store(window, request(QueryKind::Voice), std::string(kAiModeUrl), false, kSelection);
  fake_.raise_dom_content_loaded(window, fake_.navigation_id(window));
  stop_voice_question();
  EXPECT_EQ(posted_strings(fake_, window), std::vector<std::string>{"stop"});
  abort_voice_question();
  EXPECT_EQ(posted_strings(fake_, window), (std::vector<std::string>{"stop", "abort"}));
  // "ready" sends the remembered command once more.
  fake_.set_source(window, "https://www.google.com/search?udm=50");
  fake_.raise_web_message(window, L"ready");
  fake_.raise_web_message(window, L"ready");
  EXPECT_EQ(posted_strings(fake_, window), (std::vector<std::string>{"stop", "abort", "abort"}));
  EXPECT_TRUE(test::pump_until([&] { return !IsWindow(window); }, 2s));
  EXPECT_TRUE(browser_windows().empty());
}

}  // namespace
}  // namespace tessivo::win
