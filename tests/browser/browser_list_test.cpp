// The browser windows' list and its steps, with stand-ins for the platform's controller and
// icons.
#include "browser/browser_list.h"

#include <gtest/gtest.h>

namespace tessivo {
namespace {

using namespace std::chrono_literals;

using List = BrowserList<int, int>;  // controller and icons stand in as numbers

QueryRequest request(QueryKind kind, Mode mode = Mode::chat, std::string name = "q") {
  QueryRequest r;
  r.kind = kind;
  r.mode = mode;
  r.name = std::move(name);
  return r;
}

const IntRect kSelection{10, 20, 110, 220};

struct Flags {
  bool pending, retry, placement, spare, loading, place_when_running, answer_card;
  friend bool operator==(const Flags&, const Flags&) = default;
};

Flags flags_of(const List::Window& w) {
  return {w.pending_request.has_value(),
          w.retry_url.has_value(),
          w.placement_mode.has_value(),
          w.spare,
          w.loading,
          w.place_when_running,
          w.answer_card};
}

TEST(BrowserList, StoreQuerySetsItsFlagsByReadinessModeAndKind) {
  const struct {
    const char* name;
    bool ready;
    bool with_selection;
    Mode mode;
    QueryKind kind;
    Flags expected;
  } cases[] = {
      {"chat, not ready",
       false,
       true,
       Mode::chat,
       QueryKind::Button,
       {true, true, true, false, false, true, false}},
      {"chat, ready",
       true,
       true,
       Mode::chat,
       QueryKind::Button,
       {true, false, true, false, false, false, false}},
      {"answer, not ready",
       false,
       true,
       Mode::answer,
       QueryKind::Button,
       {true, true, true, false, false, false, true}},
      {"images without a selection",
       false,
       false,
       Mode::images,
       QueryKind::Button,
       {true, true, false, false, false, true, false}},
      {"voice, not ready",
       false,
       true,
       Mode::chat,
       QueryKind::Voice,
       {true, true, true, false, false, false, false}},
  };
  for (const auto& c : cases) {
    List list;
    list.add_browser_window(1, 0, true);
    list.add_browser_window(2, 0, false);
    list.set_loading(1, true);
    list.set_loaded_at(1, MonotonicTime{} + 5s);
    list.find(1)->last_page_command = "stop";
    list.store_query(1, request(c.kind, c.mode), "https://www.google.com/ai", c.ready,
                     c.with_selection ? std::optional(kSelection) : std::nullopt, c.mode);
    ASSERT_EQ(list.windows().back().window, 1u) << c.name;  // most recently used last
    const auto& w = list.windows().back();
    EXPECT_EQ(flags_of(w), c.expected) << c.name;
    EXPECT_FALSE(w.loaded_at) << c.name;
    EXPECT_FALSE(w.last_page_command) << c.name;
    if (c.with_selection) {
      EXPECT_EQ(w.selection, kSelection) << c.name;
    }
    if (!c.ready) {
      EXPECT_EQ(w.retry_url, "https://www.google.com/ai") << c.name;
    }
  }
}

TEST(BrowserList, AStoredQueryReplacesTheEarlierOne) {
  List list;
  list.add_browser_window(1, 0, false);
  list.store_query(1, request(QueryKind::Button, Mode::chat, "first"), "a", false, std::nullopt,
                   Mode::chat);
  list.store_query(1, request(QueryKind::Button, Mode::chat, "second"), "b", true, std::nullopt,
                   Mode::chat);
  const auto taken = list.take_pending_request(1);
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->name, "second");
  EXPECT_FALSE(list.take_pending_request(1));
}

TEST(BrowserList, TakeRequestToRunPrefersPendingAndRunsButtonsAgain) {
  const struct {
    const char* name;
    std::optional<QueryKind> pending;
    std::optional<QueryKind> running;
    std::optional<std::string> taken;  // the name of the request handed back
    bool running_left;
  } cases[] = {
      {"pending wins", QueryKind::Voice, QueryKind::Button, "pending", true},
      {"a running button query runs again", std::nullopt, QueryKind::Button, "running", false},
      {"a running spoken question is dropped", std::nullopt, QueryKind::Voice, std::nullopt, false},
      {"nothing", std::nullopt, std::nullopt, std::nullopt, false},
  };
  for (const auto& c : cases) {
    List list;
    list.add_browser_window(7, 0, true);
    list.set_loading(7, true);
    if (c.pending) list.find(7)->pending_request = request(*c.pending, Mode::chat, "pending");
    if (c.running) list.find(7)->running_request = request(*c.running, Mode::chat, "running");
    const auto taken = list.take_request_to_run(7);
    EXPECT_EQ(taken ? std::optional(taken->name) : std::nullopt, c.taken) << c.name;
    EXPECT_EQ(list.find(7)->running_request.has_value(), c.running_left) << c.name;
    EXPECT_FALSE(list.find(7)->loading) << c.name;
  }
}

TEST(BrowserList, StoreRunningRequestHandsBackPlaceWhenRunningOnce) {
  List list;
  list.add_browser_window(1, 0, false);
  list.store_query(1, request(QueryKind::Button), "u", false, kSelection, Mode::chat);
  EXPECT_TRUE(list.store_running_request(1, *list.take_pending_request(1)));
  EXPECT_FALSE(list.store_running_request(1, request(QueryKind::Button)));
  EXPECT_TRUE(list.find(1)->running_request);
}

TEST(BrowserList, SpareWindowIsFreshForLessThanHalfAnHour) {
  const MonotonicTime loaded = MonotonicTime{} + 100s;
  const struct {
    const char* name;
    bool controller;
    std::optional<MonotonicTime> loaded_at;
    std::chrono::seconds age;
    bool fresh;
  } cases[] = {
      {"1799 s", true, loaded, 1799s, true},
      {"1800 s", true, loaded, 1800s, false},
      {"no controller", false, loaded, 1s, false},
      {"not loaded", true, std::nullopt, 1s, false},
  };
  for (const auto& c : cases) {
    List list;
    list.add_browser_window(1, 0, false);
    list.add_browser_window(2, 0, true);
    list.add_browser_window(3, 0, true);  // only the first spare counts
    if (c.controller) list.attach_controller(2, 42);
    list.set_loaded_at(2, c.loaded_at);
    const auto status = list.spare_window_status(loaded + c.age);
    ASSERT_TRUE(status) << c.name;
    EXPECT_EQ(*status, (SpareStatus{2, c.fresh, false})) << c.name;
  }
  List none;
  none.add_browser_window(1, 0, false);
  EXPECT_FALSE(none.spare_window_status(loaded));
}

TEST(BrowserList, AttachControllerTakesThePendingAddress) {
  List list;
  list.add_browser_window(1, 0, false);
  list.set_pending_url(1, "first");
  list.set_pending_url(1, "second");
  const auto attached = list.attach_controller(1, 9);
  EXPECT_TRUE(attached.found);
  EXPECT_EQ(attached.pending_url, "second");
  EXPECT_EQ(list.controller_of(1), 9);
  EXPECT_FALSE(list.take_pending_url(1));
  EXPECT_FALSE(list.attach_controller(5, 9).found);
  EXPECT_EQ(list.first_with_controller(), (std::pair<WindowHandle, int>{1, 9}));
}

TEST(BrowserList, VoiceRequestsAreDroppedAlone) {
  List list;
  list.add_browser_window(1, 0, false);
  list.find(1)->pending_request = request(QueryKind::Button);
  list.find(1)->running_request = request(QueryKind::Voice);
  list.drop_voice_requests(1);
  EXPECT_TRUE(list.find(1)->pending_request);
  EXPECT_FALSE(list.find(1)->running_request);
  list.clear_requests(1);
  EXPECT_FALSE(list.find(1)->pending_request);
}

TEST(BrowserList, MarkUrlWindowMovesItLastAndForgetsItsPlacement) {
  List list;
  list.add_browser_window(1, 0, false);
  list.add_browser_window(2, 0, false);
  list.store_query(1, request(QueryKind::Button), "u", false, kSelection, Mode::chat);
  list.mark_url_window(2);
  list.mark_url_window(1);
  EXPECT_EQ(list.windows().back().window, 1u);
  EXPECT_FALSE(list.placement(1));
  EXPECT_EQ(list.url_windows_newest_first(), (std::vector<WindowHandle>{1, 2}));
}

TEST(BrowserList, RemovingAnUnknownWindowChangesNothing) {
  List list;
  list.add_browser_window(1, 3, true);
  EXPECT_FALSE(list.remove_browser_window(2));
  const auto removed = list.remove_browser_window(1);
  ASSERT_TRUE(removed);
  EXPECT_EQ(removed->icons, 3);
  EXPECT_TRUE(list.windows().empty());
}

TEST(BrowserList, DecideAfterFailedLoad) {
  enum Outcome { Nothing, Again, Fail };
  const struct {
    const char* name;
    std::optional<QueryKind> pending;
    std::optional<QueryKind> running;
    bool retry;
    bool server_answered;
    Outcome outcome;
    const char* failed = "";  // the request that fails
    bool pending_after = false;
  } cases[] = {
      {"no query", std::nullopt, std::nullopt, true, false, Nothing},
      {"an error page while a query runs", std::nullopt, QueryKind::Button, true, true, Nothing},
      {"pending, first failure", QueryKind::Button, std::nullopt, true, false, Again, "", true},
      {"pending, server answered", QueryKind::Button, std::nullopt, true, true, Again, "", true},
      {"running, no answer: it waits again as pending", std::nullopt, QueryKind::Button, true,
       false, Again, "", true},
      {"pending, second failure", QueryKind::Button, std::nullopt, false, false, Fail, "pending"},
      {"running, second failure", std::nullopt, QueryKind::Voice, false, false, Fail, "running"},
      {"both, second failure: the pending fails", QueryKind::Button, QueryKind::Button, false,
       false, Fail, "pending"},
  };
  for (const auto& c : cases) {
    List list;
    list.add_browser_window(1, 0, false);
    auto* w = list.find(1);
    if (c.pending) w->pending_request = request(*c.pending, Mode::chat, "pending");
    if (c.running) w->running_request = request(*c.running, Mode::chat, "running");
    if (c.retry) w->retry_url = "https://www.google.com/ai";
    const AfterFailedLoad decided = list.decide_after_failed_load(1, c.server_answered);
    EXPECT_EQ(int(decided.index()), int(c.outcome)) << c.name;
    if (const auto* again = std::get_if<LoadAgain>(&decided)) {
      EXPECT_EQ(again->url, "https://www.google.com/ai") << c.name;
      EXPECT_FALSE(list.find(1)->retry_url) << c.name;
    }
    if (const auto* failed = std::get_if<FailRequest>(&decided)) {
      EXPECT_EQ(failed->request.name, c.failed) << c.name;
    }
    if (c.outcome != Nothing) {
      EXPECT_EQ(list.find(1)->pending_request.has_value(), c.pending_after) << c.name;
    }
  }
}

TEST(BrowserList, NavigationsAndSignInVisits) {
  List list;
  list.add_browser_window(1, 0, true);
  list.note_navigation_started(1, 5);
  list.note_navigation_started(1, 3);
  EXPECT_TRUE(list.is_older_navigation(1, 4));
  EXPECT_FALSE(list.is_older_navigation(1, 5));
  EXPECT_FALSE(list.take_sign_in_visited(1).was_visited);
  list.set_sign_in_visited(1);
  const SignInVisit visit = list.take_sign_in_visited(1);
  EXPECT_TRUE(visit.was_visited);
  EXPECT_TRUE(visit.spare);
  EXPECT_FALSE(list.take_sign_in_visited(1).was_visited);
}

}  // namespace
}  // namespace tessivo
