// Running queries on the browser windows' list with a platform that records what it is asked
// and refuses every call made while the list is held.
#include "browser/query_run.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "base/ui_cell.h"
#include "query/failure.h"

namespace tessivo {
namespace {

using namespace std::chrono_literals;
using namespace query_run;
using List = BrowserList<int, int>;  // controller and icons stand in as numbers
using Calls = std::vector<std::string>;

constexpr WindowHandle kEditor = 7;
const IntRect kSelection{10, 20, 110, 220};
const std::string kGoogle = "https://www.google.com/search?udm=50";

std::string voice_text(const VoiceEvent& e) {
  return std::visit(
      []<typename T>(const T& v) -> std::string {
        if constexpr (std::is_same_v<T, VoiceEvent::Listening>) return "Listening";
        if constexpr (std::is_same_v<T, VoiceEvent::Heard>) return "Heard:" + v.words;
        if constexpr (std::is_same_v<T, VoiceEvent::Silent>) return "Silent";
        if constexpr (std::is_same_v<T, VoiceEvent::Done>) return "Done";
        if constexpr (std::is_same_v<T, VoiceEvent::Failed>) return "Failed:" + v.text;
      },
      e.value);
}

struct FakePlatform {
  FakePlatform() { (void)cell.replace(List{}); }

  template <typename Step>
  auto with_list(Step&& step) {
    using R = std::invoke_result_t<Step, List&>;
    auto borrowed = cell.borrow();
    if (!borrowed) ++nested;
    if constexpr (std::is_void_v<R>) {
      if (borrowed) step(**borrowed);
    } else {
      if (!borrowed) return R{};
      return step(**borrowed);
    }
  }

  void call(std::string text) {
    if (cell.is_borrowed()) violations.push_back(text);
    calls.push_back(std::move(text));
  }
  static std::string w(WindowHandle window) { return std::to_string(window); }

  MonotonicTime now() { return clock; }
  Result<WindowHandle> create_window(bool spare) {
    if (fail_create) {
      call("create failed");
      return fail("no window");
    }
    const WindowHandle made = next++;
    call("create " + w(made));
    with_list([&](List& l) { l.add_browser_window(made, 0, spare); });
    return made;
  }
  Result<void> navigate(WindowHandle window, std::string_view address) {
    call("navigate " + w(window) + " " + std::string(address));
    if (fail_navigate) return fail("no page");
    return {};
  }
  void set_title(WindowHandle window, std::string_view text) {
    call("title " + w(window) + " " + std::string(text));
  }
  void show_beside_selection(WindowHandle window) {
    call("show " + w(window));
    visible.insert(window);
  }
  Result<void> run_script(WindowHandle window, std::string_view script) {
    call("script " + w(window) + " " + std::string(script));
    if (fail_script) return fail("The script didn't start (0x80070057)");
    return {};
  }
  std::optional<std::string> page_address(WindowHandle window) {
    call("address " + w(window));
    return address;
  }
  void post_to_page(WindowHandle window, std::string_view text) {
    call("post " + w(window) + " " + std::string(text));
  }
  bool is_visible(WindowHandle window) { return visible.contains(window); }
  void close_if_hidden(WindowHandle window) {
    call("close_if_hidden " + w(window));
    posted_closes.push_back(window);
  }
  Result<void> copy_picture(const Image&, WindowHandle owner) {
    call("copy " + w(owner));
    if (clipboard_busy) return fail("busy");
    return {};
  }
  void notify_error(std::string_view title, std::string_view text) {
    call("notify " + std::string(title) + ": " + std::string(text));
  }
  void post_voice_event(WindowHandle overlay, VoiceEvent event) {
    call("voice " + w(overlay) + " " + voice_text(event));
  }
  bool spare_timer_armed() { return armed; }
  void arm_spare_timer() {
    call("arm");
    armed = true;
  }
  void set_card_text(std::string_view text, bool waiting) {
    call("card " + std::string(text) + (waiting ? " (waiting)" : ""));
  }
  // As the card does: the window behind it is let go first.
  void close_card() {
    call("close_card");
    release_card_window(*this);
  }

  // The posted CloseIfHidden messages arrive: a hidden window that is not the spare goes.
  void deliver_closes() {
    for (const WindowHandle window : std::exchange(posted_closes, {})) {
      if (visible.contains(window)) continue;
      with_list([&](List& l) {
        if (!l.is_spare(window)) l.remove_browser_window(window);
      });
    }
  }

  UiCell<List> cell;
  Calls calls;
  Calls violations;
  int nested = 0;
  MonotonicTime clock = MonotonicTime{} + 100000s;
  std::set<WindowHandle> visible;
  std::vector<WindowHandle> posted_closes;
  WindowHandle next = 100;
  std::optional<std::string> address;
  bool fail_create = false, fail_navigate = false, fail_script = false, clipboard_busy = false;
  bool armed = false;
};

class QueryRun : public ::testing::Test {
 protected:
  void TearDown() override {
    EXPECT_EQ(p.violations, Calls{}) << "called while the list was held";
    EXPECT_EQ(p.nested, 0) << "the list was borrowed inside a step";
  }

  static QueryRequest request(QueryKind kind, Mode mode = Mode::chat, std::string script = "go()") {
    QueryRequest r;
    r.kind = kind;
    r.mode = mode;
    r.name = "Ask";
    r.title = "Ask about it";
    r.script = std::move(script);
    r.overlay = kind == QueryKind::Voice ? kEditor : 0;
    return r;
  }

  // A window with a controller whose request is running.
  WindowHandle running(QueryKind kind, Mode mode, bool answer_card = false) {
    const WindowHandle window = p.next++;
    p.with_list([&](List& l) {
      l.add_browser_window(window, 0, false);
      l.attach_controller(window, 1);
      l.store_query(window, request(kind, mode), kGoogle, false, kSelection, mode);
      l.find(window)->answer_card = answer_card;
      l.store_running_request(window, *l.take_pending_request(window));
    });
    return window;
  }
  // The spare window with its controller; `loaded`: its AI Mode page loaded (fresh).
  WindowHandle spare(bool loaded) {
    const WindowHandle window = p.next++;
    p.with_list([&](List& l) {
      l.add_browser_window(window, 0, true);
      l.attach_controller(window, 1);
      if (loaded) l.set_loaded_at(window, p.clock);
    });
    return window;
  }
  bool has_running(WindowHandle window) {
    return p.with_list([&](List& l) {
      const auto* record = l.find(window);
      return record && record->running_request.has_value();
    });
  }
  Calls take_calls() { return std::exchange(p.calls, {}); }
  void report(WindowHandle window, std::string text, std::string source = kGoogle) {
    on_page_message(p, window, std::optional(std::move(text)), source);
  }

  FakePlatform p;
};

TEST_F(QueryRun, EachReportActsByTheKindOfTheRunningRequest) {
  const std::string shown = "notify Ask: Check it. The window with it is open.";
  const struct {
    const char* name;
    std::string report;
    QueryKind kind;
    Mode mode;
    Calls expected;  // "W" stands for the window
    bool still_running;
  } cases[] = {
      {"listening, button", "listening", QueryKind::Button, Mode::chat, {}, true},
      {"listening, voice", "listening", QueryKind::Voice, Mode::chat, {"voice 7 Listening"}, true},
      {"heard, button", "heard:a b", QueryKind::Button, Mode::chat, {}, true},
      {"heard, voice",
       "heard:a b",
       QueryKind::Voice,
       Mode::chat,
       {"title W a b", "voice 7 Heard:a b"},
       true},
      {"silent, button", "silent", QueryKind::Button, Mode::chat, {}, false},
      {"silent, voice",
       "silent",
       QueryKind::Voice,
       Mode::chat,
       {"voice 7 Silent", "close_if_hidden W"},
       false},
      {"sent, button", "sent", QueryKind::Button, Mode::images, {}, false},
      {"sent, voice", "sent", QueryKind::Voice, Mode::chat, {"voice 7 Done", "show W"}, false},
      {"partial answer, answer", "partial:So", QueryKind::Button, Mode::answer, {"card So"}, true},
      {"answer, answer",
       "answer:So it is",
       QueryKind::Button,
       Mode::answer,
       {"card So it is"},
       false},
      {"answer, chat", "answer:So it is", QueryKind::Button, Mode::chat, {}, false},
      {"answer, voice", "partial:So", QueryKind::Voice, Mode::chat, {}, true},
      {"show, button", "show:Check it.", QueryKind::Button, Mode::images, {"show W", shown}, true},
      {"show, answer",
       "show:Check it.",
       QueryKind::Button,
       Mode::answer,
       {"show W", "close_card", shown},
       true},
      {"show, voice",
       "show:Check it.",
       QueryKind::Voice,
       Mode::chat,
       {"post W abort", "voice 7 Failed:Check it.", "show W", shown},
       false},
      {"failed, button",
       "It broke.",
       QueryKind::Button,
       Mode::chat,
       {"show W", "copy W", "notify Ask: It broke. " + std::string(paste_hint_text(Mode::chat))},
       false},
      {"failed, voice",
       "It broke.",
       QueryKind::Voice,
       Mode::chat,
       {"post W abort", "close_if_hidden W", "voice 7 Failed:It broke."},
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const WindowHandle window = running(c.kind, c.mode, c.mode == Mode::answer);
    take_calls();
    report(window, c.report);
    Calls expected = c.expected;
    for (std::string& line : expected) {
      if (const auto at = line.find(" W"); at != std::string::npos) {
        line.replace(at + 1, 1, std::to_string(window));
      }
    }
    EXPECT_EQ(take_calls(), expected);
    EXPECT_EQ(has_running(window), c.still_running);
    // Without a running request the same report does nothing.
    p.with_list([&](List& l) { l.clear_requests(window); });
    report(window, c.report);
    EXPECT_EQ(take_calls(), Calls{});
    p.with_list([&](List& l) { l.remove_browser_window(window); });
  }
}

TEST_F(QueryRun, OnlyStringsFromGooglesHttpsPagesCount) {
  const struct {
    const char* source;
    bool counts;
  } cases[] = {
      {"https://www.google.com/search?q=x", true},
      {"https://consent.google.com/ml?continue=x", true},
      {"https://google.com", true},
      {"https://WWW.GOOGLE.COM:443/ai", true},
      {"http://www.google.com/search", false},
      {"https://google.com.example.org/", false},
      {"https://notgoogle.com/", false},
      {"https://www.google.com@example.org/", false},
      {"https://example.org/?u=https://www.google.com/", false},
      {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    const WindowHandle window = running(QueryKind::Voice, Mode::chat);
    take_calls();
    report(window, "sent", c.source);
    EXPECT_EQ(has_running(window), !c.counts);
  }
  const WindowHandle window = running(QueryKind::Voice, Mode::chat);
  take_calls();
  on_page_message(p, window, std::nullopt, kGoogle);  // not a string
  EXPECT_EQ(take_calls(), Calls{});
  EXPECT_TRUE(has_running(window));
}

TEST_F(QueryRun, ReadySendsTheLastCommandAgainOnce) {
  const WindowHandle window = running(QueryKind::Voice, Mode::chat);
  const std::string w = std::to_string(window);
  abort_voice_question(p);
  EXPECT_EQ(take_calls(), (Calls{"post " + w + " abort", "close_if_hidden " + w}));
  report(window, "ready");
  report(window, "ready");
  EXPECT_EQ(take_calls(), Calls{"post " + w + " abort"});
  // The command is sent to the page of a spoken question only.
  const WindowHandle button = running(QueryKind::Button, Mode::chat);
  stop_voice_question(p);
  abort_voice_question(p);
  EXPECT_EQ(take_calls(), Calls{});
  (void)button;
}

TEST_F(QueryRun, StopTellsThePageOfTheCurrentSpokenQuestion) {
  const WindowHandle window = p.next++;
  p.with_list([&](List& l) {
    l.add_browser_window(window, 0, false);
    l.store_query(window, request(QueryKind::Voice), kGoogle, false, kSelection, Mode::chat);
  });
  stop_voice_question(p);
  EXPECT_EQ(take_calls(), Calls{"post " + std::to_string(window) + " stop"});
  report(window, "ready");  // no running request yet, "ready" still answers
  EXPECT_EQ(take_calls(), Calls{"post " + std::to_string(window) + " stop"});
}

TEST_F(QueryRun, TwoChatQueriesWithinTheTimerTakeTheSpareThenANewWindow) {
  const WindowHandle taken = spare(true);
  const std::string t = std::to_string(taken);
  ASSERT_TRUE(open_query_in_browser(p, kAiModeUrl, request(QueryKind::Button), kSelection));
  EXPECT_EQ(take_calls(),
            (Calls{"title " + t + " Ask about it", "show " + t, "script " + t + " go()", "arm"}));
  EXPECT_TRUE(has_running(taken));

  ASSERT_TRUE(open_query_in_browser(
      p, kAiModeUrl, request(QueryKind::Button, Mode::chat, "second()"), kSelection));
  const std::string n = std::to_string(p.next - 1);
  EXPECT_EQ(take_calls(), (Calls{"create " + n, "navigate " + n + " " + std::string(kAiModeUrl),
                                 "title " + n + " Ask about it"}));
  // Its document arrives: the script starts and then the window is shown.
  run_pending_script(p, p.next - 1);
  EXPECT_EQ(take_calls(), (Calls{"script " + n + " second()", "show " + n}));
}

TEST_F(QueryRun, WhichSpareIsNavigatedAndWhenTheScriptRuns) {
  const struct {
    const char* name;
    bool loaded, loading;
    std::string_view address;
    Mode mode;
    QueryKind kind;
    bool navigated, shown, script;
  } cases[] = {
      {"fresh, AI Mode", true, false, kAiModeUrl, Mode::chat, QueryKind::Button, false, true, true},
      {"fresh, answer", true, false, kAiModeUrl, Mode::answer, QueryKind::Button, false, false,
       true},
      {"fresh, voice", true, false, kAiModeUrl, Mode::chat, QueryKind::Voice, false, false, true},
      {"loading, AI Mode", false, true, kAiModeUrl, Mode::chat, QueryKind::Button, false, false,
       false},
      {"stale, AI Mode", false, false, kAiModeUrl, Mode::chat, QueryKind::Button, true, false,
       false},
      {"fresh, images", true, false, kImageSearchUrl, Mode::images, QueryKind::Button, true, false,
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    p.with_list([](List& l) { l.take_all(); });
    p.armed = false;
    const WindowHandle window = spare(c.loaded);
    if (c.loading) p.with_list([&](List& l) { l.set_loading(window, true); });
    ASSERT_TRUE(open_query_in_browser(p, c.address, request(c.kind, c.mode), kSelection));
    const std::string w = std::to_string(window);
    const Calls calls = take_calls();
    auto has = [&](const std::string& line) {
      return std::find(calls.begin(), calls.end(), line) != calls.end();
    };
    EXPECT_EQ(has("navigate " + w + " " + std::string(c.address)), c.navigated);
    EXPECT_EQ(has("show " + w), c.shown);
    EXPECT_EQ(has("script " + w + " go()"), c.script);
    EXPECT_FALSE(has("create " + std::to_string(window + 1)));
    EXPECT_EQ(calls.back(), "arm");
    const bool place_later =
        p.with_list([&](List& l) { return l.find(window)->place_when_running; });
    EXPECT_EQ(place_later, !c.script && c.mode != Mode::answer && c.kind == QueryKind::Button);
  }
}

TEST_F(QueryRun, AWindowThatCannotBeMadeOrOpenedFailsTheQueryWithItsText) {
  p.fail_create = true;
  auto opened = open_query_in_browser(p, kAiModeUrl, request(QueryKind::Button), kSelection);
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error().text(), "no window");
  p.fail_create = false;
  p.fail_navigate = true;
  take_calls();
  opened = open_query_in_browser(p, kAiModeUrl, request(QueryKind::Button), kSelection);
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error().text(), "no page");
  // The window made for it alone does not stay behind hidden.
  EXPECT_EQ(take_calls().back(), "close_if_hidden " + std::to_string(p.next - 1));
  p.deliver_closes();
  EXPECT_TRUE(p.with_list([](List& l) { return l.windows().empty(); }));
}

TEST_F(QueryRun, AScriptThatCannotStartFailsTheQueryWithTheSystemsText) {
  const WindowHandle window = spare(true);
  p.fail_script = true;
  p.clipboard_busy = true;
  ASSERT_TRUE(open_query_in_browser(p, kAiModeUrl, request(QueryKind::Button), kSelection));
  const std::string w = std::to_string(window);
  EXPECT_EQ(take_calls(), (Calls{"title " + w + " Ask about it", "show " + w,
                                 "script " + w + " go()", "show " + w, "copy " + w,
                                 "notify Ask: The script didn't start (0x80070057)", "arm"}));
  EXPECT_FALSE(has_running(window));
}

TEST_F(QueryRun, AnAbortedHiddenVoiceWindowClosesButTheSpareStays) {
  const WindowHandle kept = spare(true);
  const WindowHandle window = running(QueryKind::Voice, Mode::chat);
  abort_voice_question(p);
  EXPECT_FALSE(has_running(window));
  // The spare window's page listens to no question: told nothing, it stays.
  p.posted_closes.push_back(kept);
  p.deliver_closes();
  EXPECT_EQ(p.with_list([](List& l) { return l.windows().size(); }), 1u);
  EXPECT_TRUE(p.with_list([&](List& l) { return l.contains(kept); }));
}

TEST_F(QueryRun, AFailedAnswerShowsTheWindowClosesTheCardCopiesAndNotifies) {
  for (const bool busy : {false, true}) {
    SCOPED_TRACE(busy ? "clipboard busy" : "clipboard free");
    p.clipboard_busy = busy;
    const WindowHandle window = running(QueryKind::Button, Mode::answer, true);
    const std::string w = std::to_string(window);
    take_calls();
    report(window, "Google gave no answer.");
    const std::string hint = busy ? "" : " " + std::string(paste_hint_text(Mode::answer));
    EXPECT_EQ(take_calls(), (Calls{"show " + w, "close_card", "copy " + w,
                                   "notify Ask: Google gave no answer." + hint}));
    EXPECT_FALSE(p.with_list([&](List& l) { return l.window_has_answer_card(window); }));
    p.deliver_closes();
    EXPECT_TRUE(p.with_list([&](List& l) { return l.contains(window); }));  // it is shown
  }
}

TEST_F(QueryRun, ImagesHintAtTheCameraIcon) {
  const WindowHandle window = running(QueryKind::Button, Mode::images);
  take_calls();
  report(window, "No upload.");
  EXPECT_EQ(take_calls().back(),
            "notify Ask: No upload. " + std::string(paste_hint_text(Mode::images)));
  EXPECT_NE(paste_hint_text(Mode::images), paste_hint_text(Mode::chat));
}

TEST_F(QueryRun, ARobotCheckDuringAnImageSearchThenTheResultsPage) {
  const WindowHandle window = running(QueryKind::Button, Mode::images);
  const std::string w = std::to_string(window);
  take_calls();
  report(window, "show:Google wants to check.", "https://www.google.com/sorry/index");
  EXPECT_EQ(take_calls(),
            (Calls{"show " + w, "notify Ask: Google wants to check. The window with it is open."}));
  EXPECT_TRUE(has_running(window));
  // The check is passed and the results page loads: the script runs again and finishes.
  run_pending_script(p, window);
  EXPECT_EQ(take_calls(), Calls{"script " + w + " go()"});
  report(window, "sent", "https://images.google.com/search?vsrid=1&udm=48");
  EXPECT_FALSE(has_running(window));
}

TEST_F(QueryRun, ANewDocumentDropsASpokenQuestionAndMarksAnEmptyAiModePageFresh) {
  const WindowHandle window = running(QueryKind::Voice, Mode::chat);
  p.address = "https://www.google.com/search?udm=50&q=x";
  take_calls();
  run_pending_script(p, window);
  EXPECT_FALSE(has_running(window));
  EXPECT_EQ(take_calls(), Calls{"address " + std::to_string(window)});
  report(window, "sent");  // its page has gone: later reports change nothing
  EXPECT_EQ(take_calls(), Calls{});
  EXPECT_FALSE(p.with_list([&](List& l) { return l.find(window)->loaded_at.has_value(); }));
  p.address = "https://www.google.com/search?udm=50";
  run_pending_script(p, window);
  EXPECT_EQ(p.with_list([&](List& l) { return l.find(window)->loaded_at; }), p.clock);
}

TEST_F(QueryRun, ClosingTheCardWhileTheAnswerGrowsLetsTheHiddenWindowGo) {
  const WindowHandle window = running(QueryKind::Button, Mode::answer, true);
  report(window, "partial:So");
  p.close_card();  // Esc
  EXPECT_FALSE(has_running(window));
  p.deliver_closes();
  EXPECT_FALSE(p.with_list([&](List& l) { return l.contains(window); }));
}

TEST_F(QueryRun, AfterShowTheConversationTheWindowStaysAndLaterAnswersReachNoCard) {
  const WindowHandle window = running(QueryKind::Button, Mode::answer, true);
  report(window, "partial:So");
  p.show_beside_selection(window);  // the card's button
  p.close_card();                   // the card lost the activation
  p.deliver_closes();
  EXPECT_TRUE(p.with_list([&](List& l) { return l.contains(window); }));
  EXPECT_FALSE(p.with_list([&](List& l) { return l.window_has_answer_card(window); }));
  take_calls();
  report(window, "partial:So it");
  EXPECT_EQ(take_calls(), Calls{});
  EXPECT_TRUE(has_running(window));
  report(window, "answer:So it is");
  EXPECT_EQ(take_calls(), Calls{});
  EXPECT_FALSE(has_running(window));
}

TEST_F(QueryRun, ASecondAnswerQueryLetsTheFirstHiddenWindowGo) {
  const WindowHandle first = running(QueryKind::Button, Mode::answer, true);
  ASSERT_TRUE(
      open_query_in_browser(p, kAiModeUrl, request(QueryKind::Button, Mode::answer), kSelection));
  p.deliver_closes();
  EXPECT_FALSE(p.with_list([&](List& l) { return l.contains(first); }));
  const WindowHandle second = p.next - 1;
  EXPECT_TRUE(p.with_list([&](List& l) { return l.window_has_answer_card(second); }));
}

}  // namespace
}  // namespace tessivo
