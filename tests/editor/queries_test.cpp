// The query buttons and the spoken question in the running editor, through the fake host and
// its clock: taps and holds, the request numbers, each button result by mode with its
// fallback, the spoken question's results, page reports and watchdogs, Esc and closing.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editor/editor.h"
#include "fake_host.h"

namespace tessivo {
namespace {

using Kind = PanelItem::Kind;

constexpr uint32_t kLeftButton = 0x01;
constexpr uint32_t kRightButton = 0x02;

// With the default buttons and the selection (600, 300)-(1000, 600) the queries panel stands
// right of the selection; its first button is the chat button "Ask Google" (key G).
constexpr IntRect kSelection{600, 300, 1000, 600};
constexpr IntPoint kAskGoogle{1028, 320};
// The virtual screen's top-left corner on the screen: a monitor left of the primary one.
constexpr IntPoint kOrigin{-1400, 50};
constexpr IntRect kSelectionOnScreen{600 - 1400, 300 + 50, 1000 - 1400, 600 + 50};

const std::string kQuestionFieldHint =
    "The screenshot is in the clipboard: paste it into the question field (Ctrl+V) and press "
    "Enter.";
const std::string kCameraHint =
    "The screenshot is in the clipboard: click the camera icon and paste it (Ctrl+V).";
const std::string kMouseNotOnYet =
    "The microphone wasn't on yet: hold the button until the red dot lights up.";

// One button of each mode, keys Q, G, T and I, each with the prompt "What is it?".
Settings one_button_a_mode() {
  Settings settings = Settings::default_for(0);
  settings.buttons = {
      {"Ask AI", Mode::ai, "What is it?", std::string("q"), Icon::question},
      {"Chat", Mode::chat, "What is it?", std::string("g"), Icon::google},
      {"Answer", Mode::answer, "What is it?", std::string("t"), Icon::translate},
      {"Pictures", Mode::images, "What is it?", std::string("i"), Icon::images},
  };
  return settings;
}

std::unique_ptr<QueryResult> boxed(QueryResult result) {
  return std::make_unique<QueryResult>(std::move(result));
}
QueryResult browser_result(std::string url = "https://www.google.com/ai") {
  return {QueryResult::Browser{std::move(url), "the script"}};
}
QueryResult failed_result(std::string text) { return {QueryResult::Failed{std::move(text)}}; }
QueryResult upload_page_result() { return {QueryResult::UploadPage{"<html>upload</html>"}}; }

std::unique_ptr<VoiceEvent> event(VoiceEvent e) { return std::make_unique<VoiceEvent>(e); }

class QueriesTest : public ::testing::Test {
 protected:
  void SetUp() override { start(Settings::default_for(0)); }

  // A fresh session with these settings and kSelection selected.
  void start(Settings settings) {
    editor.close();
    host.screen = test::fake_screen(1400, 700, {{0, 0, 1400, 700, 1.0f}}, {}, kOrigin.x, kOrigin.y);
    host.cursor_screen = IntPoint{kOrigin.x + 5, kOrigin.y + 5};
    ASSERT_TRUE(editor.freeze_screen(std::make_shared<const Settings>(std::move(settings))));
    editor.mouse_down(kSelection.left, kSelection.top);
    editor.mouse_move(kSelection.right, kSelection.bottom);
    editor.left_up();
    ASSERT_EQ(s().selection.rect, kSelection);
    host.calls.clear();
    host.killed.clear();
  }

  EditorSession& s() { return *editor.session; }
  const SpokenQuestion& question() { return *s().spoken_question; }
  std::optional<std::string> toast_text() {
    if (!editor.session || !s().toast) return std::nullopt;
    return s().toast->text;
  }
  bool killed(uint32_t id) const {
    return std::find(host.killed.begin(), host.killed.end(), id) != host.killed.end();
  }

  // The chat button held with the mouse (held down as GetAsyncKeyState sees it) or its key.
  void press_with_mouse() {
    host.keys_now.insert(kLeftButton);
    editor.mouse_move(kAskGoogle.x, kAskGoogle.y);
    editor.mouse_down(kAskGoogle.x, kAskGoogle.y);
  }
  void let_go_of_mouse() {
    host.keys_now.erase(kLeftButton);
    editor.left_up();
  }
  void press_key(uint32_t key) {
    host.keys_now.insert(key);
    editor.key_down(key, false);
  }
  void let_go_of_key(uint32_t key) {
    host.keys_now.erase(key);
    editor.key_up(key);
  }
  // A spoken question started by holding G past 350 ms; its page is there.
  void ask_aloud() {
    press_key('G');
    host.advance(editor, 350);
    ASSERT_TRUE(s().spoken_question);
    editor.on_query_result(question().request, boxed(browser_result()));
    host.calls.clear();
    host.killed.clear();
  }

  test::FakeHost host;
  Editor editor{host};
};

// --- Taps and request numbers ---------------------------------------------------------------

TEST_F(QueriesTest, ATapSendsTheSelectionAndASecondOneWaits) {
  editor.key_down('T', false);  // Translate, an answer button
  editor.key_down('T', true);
  editor.run_action(PanelItem::of_query(2));
  ASSERT_EQ(host.query_starts.size(), 1u);
  const auto& sent = host.query_starts.front();
  EXPECT_EQ(sent.button, s().settings->buttons[1]);
  EXPECT_EQ(sent.request, 1u);
  EXPECT_EQ(sent.picture, *editor.render());
  ASSERT_TRUE(s().pending_query);
  EXPECT_EQ(s().pending_query->request, 1u);
  EXPECT_EQ(s().pending_query->button, 1u);
  EXPECT_EQ(s().pending_query->picture, sent.picture);
  EXPECT_EQ(editor.request_counter, 2u);  // the refused second tap used its number up
  host.cursor_screen = IntPoint{kOrigin.x + 800, kOrigin.y + 400};
  editor.update_cursor();
  EXPECT_EQ(host.cursor, EditorCursor::AppStarting);
}

TEST_F(QueriesTest, NothingIsSentWithoutASelectionOrForAButtonThatIsNotThere) {
  editor.send_query(7);
  s().selection.valid = false;
  editor.send_query(0);
  EXPECT_TRUE(host.query_starts.empty());
  EXPECT_FALSE(s().pending_query);
  EXPECT_EQ(editor.request_counter, 2u);
}

TEST_F(QueriesTest, EveryTapAndHoldTimerTakesANumberSoStaleResultsAreFreed) {
  // A held chat button's timer takes number 1 even when the hold is gone, without a session too.
  editor.timer(kHoldTimer);
  editor.close();
  editor.timer(kHoldTimer);
  EXPECT_EQ(editor.request_counter, 2u);
  start(Settings::default_for(0));
  editor.send_query(2);  // 3
  editor.send_query(2);  // 4, refused
  ASSERT_EQ(host.query_starts.back().request, 3u);
  for (const uint64_t stale : {1u, 2u, 4u, 5u}) {
    editor.on_query_result(stale, boxed(browser_result()));
  }
  EXPECT_TRUE(host.calls.size() == 1u && host.calls[0].starts_with("start_query_thread"));
  ASSERT_TRUE(editor.session);
  editor.on_query_result(3, boxed(browser_result("https://images.google.com/")));
  EXPECT_FALSE(editor.session);
  ASSERT_EQ(host.browser_openings.size(), 1u);
  // After Esc closed a session, its query's result opens nothing.
  start(Settings::default_for(0));
  editor.send_query(0);
  const uint64_t sent = host.query_starts.back().request;
  editor.key_down(kKeyEscape, false);
  editor.on_query_result(sent, boxed(browser_result()));
  EXPECT_EQ(host.browser_openings.size(), 1u);
  EXPECT_TRUE(host.errors.empty());
}

// --- Holding a chat button ------------------------------------------------------------------

TEST_F(QueriesTest, AChatButtonLetGoOfEarlySendsAQueryHeldLongerAsksAloud) {
  struct Case {
    const char* name;
    std::function<void()> press;
    std::function<void()> let_go;
    uint64_t held;
    bool sent;  // a query; otherwise a spoken question that the release cancels
  };
  const auto mouse_down = [this] { press_with_mouse(); };
  const auto mouse_up = [this] { let_go_of_mouse(); };
  const auto key_down = [this] { press_key('G'); };
  const auto key_up = [this] { let_go_of_key('G'); };
  const Case cases[] = {
      {"mouse, 200 ms", mouse_down, mouse_up, 200, true},
      {"key, 200 ms", key_down, key_up, 200, true},
      {"mouse, 400 ms", mouse_down, mouse_up, 400, false},
      {"key, 400 ms", key_down, key_up, 400, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    start(Settings::default_for(0));
    host.query_starts.clear();
    c.press();
    EXPECT_EQ(s().hold.button, 0u);
    EXPECT_TRUE(host.timers.contains(kHoldTimer));
    EXPECT_TRUE(host.timers.contains(kHoldPollTimer));
    host.advance(editor, c.held);
    if (!c.sent) {
      ASSERT_TRUE(s().spoken_question);
      EXPECT_EQ(s().hold.kind, HoldKind::None);
      EXPECT_FALSE(question().listening);
      EXPECT_EQ(host.timers.at(kVoiceWatchdogTimer), host.now - c.held + 350 + 8000);
      ASSERT_EQ(host.query_starts.size(), 1u);
      EXPECT_FALSE(host.query_starts[0].button);
      EXPECT_EQ(host.query_starts[0].request, question().request);
      EXPECT_EQ(host.query_starts[0].picture, question().picture);
    }
    c.let_go();
    if (c.sent) {
      ASSERT_EQ(host.query_starts.size(), 1u);
      EXPECT_EQ(host.query_starts[0].button, s().settings->buttons[0]);
      EXPECT_TRUE(s().pending_query);
      EXPECT_FALSE(host.timers.contains(kHoldTimer));
      EXPECT_FALSE(host.timers.contains(kHoldPollTimer));
    } else {
      EXPECT_FALSE(s().spoken_question);
      EXPECT_EQ(host.calls.back(), "abort_voice_question");
      EXPECT_FALSE(host.timers.contains(kDotTimer));
      EXPECT_FALSE(host.timers.contains(kVoiceWatchdogTimer));
      ASSERT_TRUE(toast_text());
      EXPECT_EQ(s().toast->anchor, PanelItem::of_query(0));
    }
    EXPECT_EQ(s().hold.kind, HoldKind::None);
  }
}

TEST_F(QueriesTest, LetGoBeforeTheMicrophoneListensTheToastSaysWhatToHold) {
  Settings lower_key = Settings::default_for(0);
  lower_key.buttons[0].key = "g";
  Settings no_key = Settings::default_for(0);
  no_key.buttons[0].key.reset();
  struct Case {
    const char* name;
    Settings settings;
    HoldKind kind;
    std::string toast;
  };
  const Case cases[] = {
      {"its key, the letter in upper case", lower_key, HoldKind::Key,
       "The microphone wasn't on yet: hold G until the red dot lights up."},
      {"the mouse", lower_key, HoldKind::Mouse, kMouseNotOnYet},
      {"a key on a button without one", no_key, HoldKind::Key, kMouseNotOnYet},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    start(c.settings);
    host.keys_now = {'G', kLeftButton};
    editor.hold_query(0, c.kind, 'G');
    host.advance(editor, 400);
    ASSERT_TRUE(s().spoken_question);
    editor.release_hold(c.kind, 'G');
    EXPECT_EQ(toast_text(), c.toast);
    EXPECT_FALSE(s().spoken_question);
  }
}

TEST_F(QueriesTest, OnlyTheHoldsOwnKeyOrAnyMouseReleaseEndsIt) {
  press_key('G');
  editor.key_up('H');
  editor.left_up();  // a mouse release ends mouse holds only
  EXPECT_EQ(s().hold.kind, HoldKind::Key);
  let_go_of_key('G');
  EXPECT_EQ(s().hold.kind, HoldKind::None);
  EXPECT_EQ(host.query_starts.size(), 1u);

  start(Settings::default_for(0));
  host.query_starts.clear();
  press_with_mouse();
  ASSERT_EQ(s().hold.kind, HoldKind::Mouse);
  EXPECT_TRUE(host.captured);
  editor.key_up('G');
  EXPECT_EQ(s().hold.kind, HoldKind::Mouse);
  editor.release_hold(HoldKind::Mouse, 'Z');  // whatever key comes with it
  EXPECT_EQ(s().hold.kind, HoldKind::None);
  EXPECT_EQ(host.query_starts.size(), 1u);

  // The same for a spoken question: another key leaves it listening.
  start(Settings::default_for(0));
  ask_aloud();
  editor.on_voice_event(event({VoiceEvent::Listening{}}));
  editor.key_up('H');
  editor.left_up();
  EXPECT_FALSE(question().released);
  let_go_of_key('G');
  EXPECT_TRUE(question().released);
}

TEST_F(QueriesTest, APressOnlyHoldsWhileIdleAndTakesTheToastAway) {
  editor.toast(PanelItem::of(Kind::Copy), "earlier");
  s().tooltip_shown = true;
  editor.hold_query(0, HoldKind::Key, 'G');
  EXPECT_FALSE(s().toast);
  EXPECT_FALSE(s().tooltip_shown);
  s().hold = {};
  s().busy = PanelItem::of(Kind::Mask);
  editor.hold_query(0, HoldKind::Key, 'G');
  EXPECT_EQ(s().hold.kind, HoldKind::None);
}

TEST_F(QueriesTest, ThePollEndsAHoldWhoseReleaseNeverCame) {
  struct Case {
    const char* name;
    bool swapped;
    HoldKind kind;
    uint16_t key;
    uint32_t polled;
  };
  const Case cases[] = {
      {"left button", false, HoldKind::Mouse, 0, kLeftButton},
      {"swapped buttons: the right one", true, HoldKind::Mouse, 0, kRightButton},
      {"a key", false, HoldKind::Key, 'G', 'G'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    start(Settings::default_for(0));
    host.query_starts.clear();
    host.buttons_swapped = c.swapped;
    host.keys_now = {c.polled};
    host.polled.clear();
    editor.hold_query(0, c.kind, c.key);
    host.advance(editor, 100);
    EXPECT_EQ(host.polled, std::vector<uint32_t>{c.polled});
    EXPECT_EQ(s().hold.kind, c.kind);
    host.keys_now.clear();  // let go where the overlay did not see it
    host.advance(editor, 100);
    EXPECT_EQ(s().hold.kind, HoldKind::None);
    EXPECT_EQ(host.query_starts.size(), 1u);
    EXPECT_TRUE(s().pending_query);
  }
  // During a question the poll watches what started it, and only until it is let go.
  start(Settings::default_for(0));
  host.buttons_swapped = false;
  ask_aloud();
  editor.on_voice_event(event({VoiceEvent::Listening{}}));
  host.calls.clear();
  host.polled.clear();
  host.advance(editor, 100);
  EXPECT_EQ(host.polled, std::vector<uint32_t>{'G'});
  host.keys_now.clear();
  host.advance(editor, 100);
  EXPECT_TRUE(question().released);
  EXPECT_EQ(host.calls, std::vector<std::string>{"stop_voice_question"});
  EXPECT_FALSE(host.timers.contains(kHoldPollTimer));
}

// --- A button query's result ----------------------------------------------------------------

TEST_F(QueriesTest, EachButtonResultOpensItsPlaceOrFallsBackAndTheEditorCloses) {
  struct Case {
    const char* name;
    uint64_t button;
    QueryResult result;
    std::function<void(test::FakeHost&)> refuse;
    std::vector<std::string> calls;
    std::vector<std::pair<std::string, std::string>> errors;
  };
  const auto none = [](test::FakeHost&) {};
  const std::string copy = "copy_image_to_clipboard(400x300)";
  const Case cases[] = {
      {"ai: the upload page opens",
       0,
       upload_page_result(),
       none,
       {"open_in_default_browser", "hide"},
       {}},
      {"ai: the upload page does not open",
       0,
       upload_page_result(),
       [](test::FakeHost& h) { h.default_browser_error = Error::message("No browser."); },
       {"open_in_default_browser", copy,
        "shell_open(https://www.google.com/search?udm=50&hl=en&q=What%20is%20it%3F)", "hide"},
       {{"Ask AI: the picture didn't go", "No browser. " + kQuestionFieldHint}}},
      {"chat: the picture was not prepared",
       1,
       failed_result("Too large."),
       none,
       {copy, "shell_open(https://www.google.com/ai?q=What%20is%20it%3F)", "hide"},
       {{"Chat: the picture didn't go", "Too large. " + kQuestionFieldHint}}},
      {"chat: the browser window opens",
       1,
       browser_result(),
       none,
       {"open_query_in_browser(https://www.google.com/ai)", "hide"},
       {}},
      {"chat: no browser window",
       1,
       browser_result(),
       [](test::FakeHost& h) { h.browser_error = Error::message("No window."); },
       {"open_query_in_browser(https://www.google.com/ai)", "close_card", copy,
        "shell_open(https://www.google.com/ai?q=What%20is%20it%3F)", "hide"},
       {{"Chat: the picture didn't go", "No window. " + kQuestionFieldHint}}},
      {"answer: the card, then the hidden window",
       2,
       browser_result(),
       none,
       {"card_create(-800,350,-400,650)", "open_query_in_browser(https://www.google.com/ai)",
        "hide"},
       {}},
      {"answer: no browser window closes the card again",
       2,
       browser_result(),
       [](test::FakeHost& h) { h.browser_error = Error::message("No window."); },
       {"card_create(-800,350,-400,650)", "open_query_in_browser(https://www.google.com/ai)",
        "close_card", copy, "shell_open(https://www.google.com/ai?q=What%20is%20it%3F)", "hide"},
       {{"Answer: the picture didn't go", "No window. " + kQuestionFieldHint}}},
      {"images: the camera hint",
       3,
       failed_result("Too large."),
       none,
       {copy, "shell_open(https://images.google.com/)", "hide"},
       {{"Pictures: the picture didn't go", "Too large. " + kCameraHint}}},
      {"images: the clipboard refuses, no hint, and the default browser's failure is dropped",
       3,
       failed_result("Too large."),
       [](test::FakeHost& h) {
         h.clipboard_error = Error::message("Clipboard in use.");
         h.shell_error = Error::message("No browser.");
       },
       {copy, "shell_open(https://images.google.com/)", "hide"},
       {{"Pictures: the picture didn't go", "Too large. "}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host = test::FakeHost{};
    start(one_button_a_mode());
    c.refuse(host);
    editor.send_query(c.button);
    ASSERT_EQ(host.query_starts.size(), 1u);
    const Image sent = host.query_starts[0].picture;
    host.calls.clear();
    editor.on_query_result(host.query_starts[0].request, boxed(c.result));
    EXPECT_EQ(host.calls, c.calls);
    EXPECT_EQ(host.errors, c.errors);
    EXPECT_FALSE(editor.session);
    if (!host.clipboard.empty()) {
      EXPECT_EQ(host.clipboard.back(), sent);
    }
    if (!host.default_browser_pages.empty()) {
      EXPECT_EQ(host.default_browser_pages[0], "<html>upload</html>");
    }
  }
}

TEST_F(QueriesTest, TheBrowserWindowGetsTheButtonsRequestTitledByAPromptWithWordsElseTheName) {
  struct Case {
    std::string prompt;
    std::string title;
  };
  const Case cases[] = {
      {" What is it? ", " What is it? "},   // as written
      {" \t\xE3\x80\x80\xC2\xA0", "Chat"},  // blanks only, ideographic and no-break ones
      {"", "Chat"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prompt);
    Settings settings = one_button_a_mode();
    settings.buttons[1].prompt = c.prompt;
    host = test::FakeHost{};
    start(settings);
    editor.send_query(1);
    editor.on_query_result(host.query_starts[0].request, boxed(browser_result()));
    ASSERT_EQ(host.browser_openings.size(), 1u);
    const auto& opened = host.browser_openings[0];
    EXPECT_EQ(opened.address, "https://www.google.com/ai");
    EXPECT_EQ(opened.selection, kSelectionOnScreen);
    const QueryRequest& r = opened.request;
    EXPECT_EQ(r.kind, QueryKind::Button);
    EXPECT_EQ(r.name, "Chat");
    EXPECT_EQ(r.title, c.title);
    EXPECT_EQ(r.script, "the script");
    EXPECT_EQ(r.picture, host.query_starts[0].picture);
    EXPECT_EQ(r.mode, Mode::chat);
  }
}

TEST_F(QueriesTest, AQueryThreadThatCannotStartEndsAsAFailedResultWould) {
  host.thread_error = Error::message("No threads left.");
  editor.send_query(0);
  EXPECT_FALSE(editor.session);
  EXPECT_EQ(host.calls, (std::vector<std::string>{
                            "start_query_thread(Ask Google, 1)", "copy_image_to_clipboard(400x300)",
                            "shell_open(https://www.google.com/ai?q=Who%20or%20what%20is%"
                            "20in%20the%20picture%3F%20Explain.)",
                            "hide"}));
  EXPECT_EQ(host.errors,
            (std::vector<std::pair<std::string, std::string>>{
                {"Ask Google: the picture didn't go", "No threads left. " + kQuestionFieldHint}}));
}

// --- The spoken question ----------------------------------------------------------------------

TEST_F(QueriesTest, TheSpokenQuestionsPageOpensHiddenOrItsFailureIsToldBesideTheButton) {
  struct Case {
    const char* name;
    QueryResult result;
    bool window_fails;
    std::optional<std::string> toast;  // none: the page opened and the question goes on
  };
  const Case cases[] = {
      {"the page opens", browser_result(), false, std::nullopt},
      {"no browser window", browser_result(), true, "Couldn't ask aloud: No window."},
      {"an upload page", upload_page_result(), false,
       "Couldn't ask aloud: AI Mode opens only in the program's window."},
      {"not prepared", failed_result("Too large."), false, "Couldn't ask aloud: Too large."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host = test::FakeHost{};
    start(Settings::default_for(0));
    press_key('G');
    host.advance(editor, 350);
    ASSERT_TRUE(s().spoken_question);
    if (c.window_fails) host.browser_error = Error::message("No window.");
    host.calls.clear();
    editor.on_query_result(question().request, boxed(c.result));
    ASSERT_TRUE(editor.session);
    EXPECT_EQ(toast_text(), c.toast);
    if (c.toast) {
      EXPECT_FALSE(s().spoken_question);
      EXPECT_EQ(s().toast->anchor, PanelItem::of_query(0));
      EXPECT_FALSE(host.timers.contains(kDotTimer));
      EXPECT_FALSE(host.timers.contains(kVoiceWatchdogTimer));
      continue;
    }
    ASSERT_TRUE(s().spoken_question);
    ASSERT_EQ(host.browser_openings.size(), 1u);
    const auto& opened = host.browser_openings[0];
    EXPECT_EQ(opened.address, "https://www.google.com/ai");
    EXPECT_EQ(opened.selection, kSelectionOnScreen);
    EXPECT_EQ(opened.request.kind, QueryKind::Voice);
    EXPECT_EQ(opened.request.name, "Ask Google");
    EXPECT_EQ(opened.request.title, "Ask Google");
    EXPECT_EQ(opened.request.script, "the script");
    EXPECT_EQ(opened.request.picture, question().picture);
    EXPECT_EQ(opened.request.mode, Mode::chat);
    EXPECT_EQ(host.calls,
              std::vector<std::string>{"open_query_in_browser(https://www.google.com/ai)"});
  }
}

TEST_F(QueriesTest, AQuestionLetGoOfBeforeItsPageExistedIsStoppedAtOnce) {
  press_key('G');
  host.advance(editor, 350);
  s().spoken_question->released = true;
  host.calls.clear();
  editor.on_query_result(question().request, boxed(browser_result()));
  EXPECT_EQ(host.calls,
            (std::vector<std::string>{"open_query_in_browser(https://www.google.com/ai)",
                                      "stop_voice_question"}));
  EXPECT_TRUE(s().spoken_question);
}

TEST_F(QueriesTest, ListeningStopsTheDotAndTheWatchdogAndChimesOnceWhenTheSettingSaysSo) {
  for (const bool sound : {true, false}) {
    SCOPED_TRACE(sound ? "with the sound" : "without it");
    Settings settings = Settings::default_for(0);
    settings.listening_sound = sound;
    start(settings);
    ask_aloud();
    host.advance(editor, 400);
    EXPECT_FALSE(question().dot_visible);  // the dot blinks while the microphone is off
    host.advance(editor, 400);
    EXPECT_TRUE(question().dot_visible);
    editor.on_voice_event(event({VoiceEvent::Listening{}}));
    editor.on_voice_event(event({VoiceEvent::Listening{}}));
    EXPECT_TRUE(question().listening);
    EXPECT_EQ(host.calls, sound ? std::vector<std::string>{"play_listening_sound"}
                                : std::vector<std::string>{});
    EXPECT_FALSE(host.timers.contains(kDotTimer));
    EXPECT_FALSE(host.timers.contains(kVoiceWatchdogTimer));
    editor.on_voice_event(event({VoiceEvent::Heard{"what"}}));
    editor.on_voice_event(event({VoiceEvent::Heard{"what is this"}}));
    EXPECT_EQ(question().heard, "what is this");
    host.advance(editor, 60000);  // no watchdog while the key is held
    EXPECT_TRUE(s().spoken_question);
  }
}

TEST_F(QueriesTest, TheWatchdogsGiveUpWithTheirToasts) {
  // The microphone never listens.
  ask_aloud();
  host.advance(editor, 8000 - 1);  // from the start of the question
  ASSERT_TRUE(s().spoken_question);
  host.advance(editor, 1);
  EXPECT_FALSE(s().spoken_question);
  EXPECT_EQ(toast_text(), "The microphone didn't turn on.");
  EXPECT_EQ(s().toast->anchor, PanelItem::of_query(0));
  EXPECT_EQ(host.calls, std::vector<std::string>{"abort_voice_question"});
  EXPECT_FALSE(host.timers.contains(kDotTimer));

  // Let go while listening, and the answer never goes.
  start(Settings::default_for(0));
  ask_aloud();
  editor.on_voice_event(event({VoiceEvent::Listening{}}));
  let_go_of_key('G');
  EXPECT_TRUE(question().released);
  EXPECT_EQ(host.timers.at(kVoiceWatchdogTimer), host.now + 20000);
  host.advance(editor, 19999);
  ASSERT_TRUE(s().spoken_question);
  host.advance(editor, 1);
  EXPECT_FALSE(s().spoken_question);
  EXPECT_EQ(toast_text(), "The question asked aloud didn't go.");
  EXPECT_EQ(host.calls, (std::vector<std::string>{"play_listening_sound", "stop_voice_question",
                                                  "abort_voice_question"}));
}

TEST_F(QueriesTest, WhatThePageReportsEndsTheQuestion) {
  struct Case {
    const char* name;
    VoiceEvent event;
    std::optional<std::string> toast;  // none: the editor closes
  };
  const Case cases[] = {
      {"silence", {VoiceEvent::Silent{}}, "Heard nothing"},
      {"a failure", {VoiceEvent::Failed{"The microphone is in use."}}, "The microphone is in use."},
      {"sent", {VoiceEvent::Done{}}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    start(Settings::default_for(0));
    ask_aloud();
    editor.on_voice_event(event(c.event));
    EXPECT_TRUE(killed(kDotTimer));
    EXPECT_TRUE(killed(kVoiceWatchdogTimer));
    EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "abort_voice_question"), 0);
    if (!c.toast) {
      EXPECT_FALSE(editor.session);
      continue;
    }
    EXPECT_FALSE(s().spoken_question);
    EXPECT_EQ(toast_text(), c.toast);
    EXPECT_EQ(s().toast->anchor, PanelItem::of_query(0));
  }
  // Without a question, reports are freed and nothing happens.
  start(Settings::default_for(0));
  editor.on_voice_event(event({VoiceEvent::Done{}}));
  editor.on_voice_event(event({VoiceEvent::Silent{}}));
  EXPECT_TRUE(editor.session);
  EXPECT_FALSE(toast_text());
}

TEST_F(QueriesTest, EscCancelsOnlyTheQuestionAndTheNextEscCloses) {
  ask_aloud();
  editor.key_down(kKeyEscape, false);
  ASSERT_TRUE(editor.session);
  EXPECT_FALSE(s().spoken_question);
  EXPECT_EQ(host.calls, std::vector<std::string>{"abort_voice_question"});
  EXPECT_FALSE(host.timers.contains(kDotTimer));
  EXPECT_FALSE(host.timers.contains(kVoiceWatchdogTimer));
  EXPECT_FALSE(host.timers.contains(kHoldPollTimer));
  editor.key_down(kKeyEscape, false);
  EXPECT_FALSE(editor.session);
  EXPECT_EQ(host.calls, (std::vector<std::string>{"abort_voice_question", "hide"}));

  // A hold only: nothing to abort.
  start(Settings::default_for(0));
  host.query_starts.clear();
  press_key('G');
  editor.key_down(kKeyEscape, false);
  EXPECT_EQ(s().hold.kind, HoldKind::None);
  EXPECT_FALSE(host.timers.contains(kHoldTimer));
  EXPECT_TRUE(host.calls.empty());
  host.advance(editor, 1000);
  EXPECT_FALSE(s().spoken_question);
  let_go_of_key('G');
  EXPECT_TRUE(host.query_starts.empty());
}

TEST_F(QueriesTest, ClosingTheEditorDuringAQuestionAbortsIt) {
  ask_aloud();
  editor.deactivated();
  EXPECT_FALSE(editor.session);
  EXPECT_EQ(host.calls, (std::vector<std::string>{"abort_voice_question", "hide"}));
  // A question's late result after that is freed.
  const uint64_t late = host.query_starts.back().request;
  editor.on_query_result(late, boxed(browser_result()));
  EXPECT_EQ(host.browser_openings.size(), 1u);
}

TEST_F(QueriesTest, ASpokenQuestionWhoseThreadCannotStartIsDroppedWithAToast) {
  host.thread_error = Error::message("No threads left.");
  press_key('G');
  host.advance(editor, 350);
  EXPECT_FALSE(s().spoken_question);
  EXPECT_EQ(toast_text(), "Couldn't ask aloud: No threads left.");
  EXPECT_FALSE(host.timers.contains(kDotTimer));
  EXPECT_FALSE(host.timers.contains(kVoiceWatchdogTimer));
  let_go_of_key('G');  // the release belongs to nothing now
  EXPECT_EQ(host.calls, std::vector<std::string>{"start_voice_question_thread(1)"});
  EXPECT_TRUE(s().is_idle());
}

}  // namespace
}  // namespace tessivo
