// The query buttons: a tap sends the selection to Google through the button's thread, and a
// chat button held down asks aloud. Request numbers come from one counter, so a result of a
// cancelled or closed request never acts.
#include <string>
#include <utility>
#include <variant>

#include "base/utf.h"
#include "base/white_space.h"
#include "editor/editor.h"
#include "query/failure.h"
#include "query/prepare.h"
#include "text/fill.h"
#include "text/text.h"

namespace tessivo {
namespace {

constexpr uint32_t kLeftButton = 0x01;   // VK_LBUTTON
constexpr uint32_t kRightButton = 0x02;  // VK_RBUTTON

constexpr uint32_t kHoldMilliseconds = 350;
constexpr uint32_t kPollMilliseconds = 100;
constexpr uint32_t kDotMilliseconds = 400;
constexpr uint32_t kMicrophoneWatchdogMilliseconds = 8000;
constexpr uint32_t kAnswerWatchdogMilliseconds = 20000;

bool holds_anything_but_white_space(std::string_view text) {
  return !trim_white_space(text).empty();
}

std::string could_not_ask_aloud(std::string_view error) {
  return std::string(translate("Couldn't ask aloud:")) + " " + std::string(error);
}

// "hold G until…" names the button's key letter; a button without one is held by the mouse.
std::string not_on_yet_text(HoldKind kind, const QueryButton& button) {
  if (kind == HoldKind::Key && button.key && !button.key->empty()) {
    size_t pos = 0;
    char32_t first = next_code_point(*button.key, pos);
    if (first >= U'a' && first <= U'z') first -= U'a' - U'A';
    std::string letter;
    append_utf8(letter, first);
    return fill(translate("The microphone wasn't on yet: hold {key} until the red dot lights up."),
                {{"{key}", letter}});
  }
  return std::string(
      translate("The microphone wasn't on yet: hold the button until the red dot lights up."));
}

bool same_hold(HoldKind kind, uint16_t key, HoldKind held_kind, uint16_t held_key) {
  return kind != HoldKind::None && kind == held_kind &&
         (kind == HoldKind::Mouse || key == held_key);
}

}  // namespace

std::optional<IntRect> Editor::selection_on_screen() const {
  if (!session || !session->selection.valid) return std::nullopt;
  const IntRect& r = session->selection.rect;
  const int32_t x = session->frozen.origin_x, y = session->frozen.origin_y;
  return IntRect{r.left + x, r.top + y, r.right + x, r.bottom + y};
}

void Editor::send_query(uint64_t i) {
  const uint64_t n = ++request_counter;  // used up even when nothing is sent
  if (!session) return;
  EditorSession& s = *session;
  if (s.pending_query || s.spoken_question || i >= s.settings->buttons.size()) return;
  const QueryButton button = s.settings->buttons[i];
  std::optional<Image> picture = render();
  if (!picture) return;
  s.pending_query = PendingQuery{*picture, n, i};
  s.tooltip_shown = false;
  s.palette_shown = false;
  invalidate_chrome();
  if (auto started = host_->start_query_thread(std::move(*picture), button, n); !started) {
    // No result will ever come: the query ends as a failed one does.
    on_button_result(QueryResult{QueryResult::Failed{started.error().text()}});
  }
}

void Editor::on_query_result(uint64_t n, std::unique_ptr<QueryResult> result) {
  if (!session || !result) return;
  if (session->spoken_question && session->spoken_question->request == n) {
    on_spoken_question_result(std::move(*result));
  } else if (session->pending_query && session->pending_query->request == n) {
    on_button_result(std::move(*result));
  }
}  // anything else is a late result of a closed session or a cancelled question: freed

void Editor::on_button_result(QueryResult result) {
  EditorSession& s = *session;
  PendingQuery pending = std::move(*s.pending_query);
  s.pending_query.reset();
  const QueryButton b = s.settings->buttons[pending.button];
  const auto fall_back = [&](std::string_view error) {
    paste_hint(fallback_query_url(b), query_failed_text(b.name), std::string(error) + " ", b.mode);
  };
  if (const auto* failed = std::get_if<QueryResult::Failed>(&result.value)) {
    fall_back(failed->text);
  } else if (const auto* page = std::get_if<QueryResult::UploadPage>(&result.value)) {
    if (auto opened = host_->open_in_default_browser(page->html); !opened) {
      fall_back(opened.error().text());
    }
  } else {
    auto& browser = std::get<QueryResult::Browser>(result.value);
    const std::optional<IntRect> selection = selection_on_screen();
    if (selection && b.mode == Mode::answer) host_->card_create(*selection);
    QueryRequest request{QueryKind::Button,
                         0,
                         b.name,
                         holds_anything_but_white_space(b.prompt) ? b.prompt : b.name,
                         std::move(browser.script),
                         std::move(pending.picture),
                         b.mode};
    if (auto opened = host_->open_query_in_browser(browser.url, std::move(request), selection);
        !opened) {
      host_->close_card();
      fall_back(opened.error().text());
    }
  }
  close();  // whether the query went out or the fallback was shown
}

void Editor::on_spoken_question_result(QueryResult result) {
  EditorSession& s = *session;
  const SpokenQuestion& q = *s.spoken_question;
  const QueryButton& b = s.settings->buttons[q.button];
  std::string error;
  if (auto* browser = std::get_if<QueryResult::Browser>(&result.value)) {
    QueryRequest request{QueryKind::Voice,           0,         b.name, b.name,
                         std::move(browser->script), q.picture, b.mode};
    auto opened =
        host_->open_query_in_browser(browser->url, std::move(request), selection_on_screen());
    if (opened) {
      if (q.released) host_->stop_voice_question();
      return;  // the page's reports follow
    }
    error = opened.error().text();
  } else if (std::holds_alternative<QueryResult::UploadPage>(result.value)) {
    error = translate("AI Mode opens only in the program's window.");
  } else {
    error = std::get<QueryResult::Failed>(result.value).text;
  }
  const PanelItem anchor = PanelItem::of_query(q.button);
  drop_spoken_question();
  toast(anchor, could_not_ask_aloud(error));
}

void Editor::paste_hint(std::string_view address, std::string_view title, std::string_view text,
                        Mode mode) {
  const std::optional<Image> picture = render();
  const bool copied = picture && host_->copy_image_to_clipboard(*picture).has_value();
  (void)host_->shell_open(address);  // the notice says what to do either way
  const std::string_view hint = copied ? paste_hint_text(mode) : std::string_view();
  host_->notify_error(title, std::string(text) + std::string(hint));
}

void Editor::hold_query(uint64_t i, HoldKind kind, uint16_t key) {
  if (!session || !session->is_idle()) return;
  EditorSession& s = *session;
  s.hold = HoldState{i, kind, key};
  s.toast.reset();
  s.tooltip_shown = false;
  host_->set_timer(kHoldTimer, kHoldMilliseconds);
  host_->set_timer(kHoldPollTimer, kPollMilliseconds);
  invalidate_chrome();
}

void Editor::release_hold(HoldKind kind, uint16_t key) {
  if (!session) return;
  EditorSession& s = *session;
  if (same_hold(kind, key, s.hold.kind, s.hold.key)) {
    host_->kill_timer(kHoldTimer);
    host_->kill_timer(kHoldPollTimer);
    const uint64_t button = s.hold.button;
    s.hold = {};
    send_query(button);  // let go within 350 ms: a tap
    return;
  }
  if (!s.spoken_question) return;
  SpokenQuestion& q = *s.spoken_question;
  if (q.released || !same_hold(kind, key, q.origin_kind, q.origin_key)) return;
  host_->kill_timer(kHoldPollTimer);
  if (q.listening) {
    q.released = true;
    host_->set_timer(kVoiceWatchdogTimer, kAnswerWatchdogMilliseconds);
    host_->stop_voice_question();
    invalidate_chrome();
    return;
  }
  const PanelItem anchor = PanelItem::of_query(q.button);
  std::string message = not_on_yet_text(kind, s.settings->buttons[q.button]);
  drop_spoken_question();
  host_->abort_voice_question();
  toast(anchor, std::move(message));
}

void Editor::hold_expired() {
  const uint64_t n = request_counter;  // taken by the timer's handler, with or without a session
  EditorSession& s = *session;
  const HoldState hold = std::exchange(s.hold, HoldState{});
  if (hold.kind == HoldKind::None) return;
  std::optional<Image> picture = render();
  if (!picture) return;
  SpokenQuestion q;
  q.picture = *picture;
  q.request = n;
  q.button = hold.button;
  q.origin_kind = hold.kind;
  q.origin_key = hold.key;
  s.spoken_question = std::move(q);
  invalidate_chrome();
  host_->set_timer(kDotTimer, kDotMilliseconds);
  host_->set_timer(kVoiceWatchdogTimer, kMicrophoneWatchdogMilliseconds);
  if (auto started = host_->start_voice_question_thread(std::move(*picture), n); !started) {
    // No page will ever report: the question must not wait for one.
    drop_spoken_question();
    toast(PanelItem::of_query(hold.button), could_not_ask_aloud(started.error().text()));
  }
}

void Editor::poll_hold() {
  const EditorSession& s = *session;
  HoldKind kind = s.hold.kind;
  uint16_t key = s.hold.key;
  if (kind == HoldKind::None && s.spoken_question && !s.spoken_question->released) {
    kind = s.spoken_question->origin_kind;
    key = s.spoken_question->origin_key;
  }
  if (kind == HoldKind::None) return;
  const uint32_t polled = kind == HoldKind::Key            ? key
                          : host_->mouse_buttons_swapped() ? kRightButton
                                                           : kLeftButton;
  if (host_->key_down_now(polled)) {
    host_->set_timer(kHoldPollTimer, kPollMilliseconds);
  } else {
    release_hold(kind, key);  // also when the release message never came
  }
}

void Editor::blink_dot() {
  EditorSession& s = *session;
  if (!s.spoken_question || s.spoken_question->listening) return;
  s.spoken_question->dot_visible = !s.spoken_question->dot_visible;
  host_->set_timer(kDotTimer, kDotMilliseconds);
  invalidate_chrome();
}

void Editor::voice_watchdog() {
  EditorSession& s = *session;
  if (!s.spoken_question) return;
  const SpokenQuestion q = std::move(*s.spoken_question);
  s.spoken_question.reset();
  host_->kill_timer(kDotTimer);
  host_->abort_voice_question();
  toast(PanelItem::of_query(q.button),
        std::string(q.listening ? translate("The question asked aloud didn't go.")
                                : translate("The microphone didn't turn on.")));
}

void Editor::drop_spoken_question() {
  session->spoken_question.reset();
  host_->kill_timer(kDotTimer);
  host_->kill_timer(kVoiceWatchdogTimer);
  invalidate_chrome();
}

void Editor::on_voice_event(std::unique_ptr<VoiceEvent> event) {
  if (!session || !session->spoken_question || !event) return;
  EditorSession& s = *session;
  SpokenQuestion& q = *s.spoken_question;
  const PanelItem anchor = PanelItem::of_query(q.button);
  std::visit(
      [&](auto& e) {
        using E = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<E, VoiceEvent::Listening>) {
          if (!q.listening && s.settings->listening_sound) host_->play_listening_sound();
          q.listening = true;
          host_->kill_timer(kDotTimer);
          host_->kill_timer(kVoiceWatchdogTimer);  // no watchdog until the release
          invalidate_chrome();
        } else if constexpr (std::is_same_v<E, VoiceEvent::Heard>) {
          q.heard = std::move(e.words);
          invalidate_chrome();
        } else if constexpr (std::is_same_v<E, VoiceEvent::Silent>) {
          drop_spoken_question();
          toast(anchor, std::string(translate("Heard nothing")));
        } else if constexpr (std::is_same_v<E, VoiceEvent::Done>) {
          drop_spoken_question();
          close();
        } else {
          drop_spoken_question();
          toast(anchor, std::move(e.text));
        }
      },
      event->value);
}

}  // namespace tessivo
