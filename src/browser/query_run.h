#pragma once
// Running a query in a browser window, decided on the window list: which window a query takes,
// when its script starts, what each report of the page does, and how a failure is told. The
// rest of the world (web views, windows, the clipboard, notices, the editor, the answer card)
// is reached through a platform `P`:
//
//   auto with_list(Step)            one step on the window list; a default result while it is
//                                   held already (a nested borrow)
//   MonotonicTime now()
//   Result<WindowHandle> create_window(bool spare)        a new hidden window
//   Result<void> navigate(WindowHandle, std::string_view address)
//   void set_title(WindowHandle, std::string_view)
//   void show_beside_selection(WindowHandle)
//   Result<void> run_script(WindowHandle, std::string_view)   fails when it cannot start
//   std::optional<std::string> page_address(WindowHandle)
//   void post_to_page(WindowHandle, std::string_view)          failures are dropped
//   bool is_visible(WindowHandle)
//   void close_if_hidden(WindowHandle)                         posted, acted on later
//   Result<void> copy_picture(const Image&, WindowHandle owner)
//   void notify_error(std::string_view title, std::string_view text)
//   void post_voice_event(WindowHandle overlay, VoiceEvent)
//   bool spare_timer_armed(), void arm_spare_timer()
//   void set_card_text(std::string_view, bool waiting), void close_card()
//
// The list is held for one step only; every platform call comes after it has been let go,
// since those calls re-enter the browser module.

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "base/error.h"
#include "base/rect.h"
#include "browser/browser_list.h"
#include "editor/results.h"
#include "query/google.h"
#include "query/page_message.h"
#include "query/records.h"

namespace tessivo {

// Whether a page's report comes from a page the scripts run in: https on Google's domain.
// Another page the window was led to could post anything.
bool is_report_source(std::string_view source);
// The failure notice's text: the failure, then where to paste the picture when it is on the
// clipboard.
std::string failure_notice_text(std::string_view text, Mode mode, bool picture_copied);
// The notice when Google shows a page of its own: its text and "The window with it is open.".
std::string shown_page_notice_text(std::string_view text);

namespace query_run {

// The facts of a window's running request that a report needs, without its picture.
struct Running {
  QueryKind kind = QueryKind::Button;
  Mode mode = Mode::ai;
  WindowHandle overlay = 0;
  std::string name;
  bool answer_card = false;
};

template <typename P>
std::optional<Running> running_of(P& p, WindowHandle window) {
  return p.with_list([&](auto& l) -> std::optional<Running> {
    const auto* record = l.find(window);
    if (!record || !record->running_request) return std::nullopt;
    const QueryRequest& r = *record->running_request;
    return Running{r.kind, r.mode, r.overlay, r.name, record->answer_card};
  });
}

template <typename P>
std::optional<QueryRequest> take_running(P& p, WindowHandle window) {
  return p.with_list([&](auto& l) { return l.take_running_request(window); });
}

template <typename P>
void post_text_to_page(P& p, WindowHandle window, std::string_view text) {
  p.post_to_page(window, text);
}

template <typename P>
void send_command(P& p, WindowHandle window, std::string command) {
  p.with_list([&](auto& l) { l.set_last_page_command(window, command); });
  post_text_to_page(p, window, command);
}

template <typename P>
void abort_page(P& p, WindowHandle window) {
  send_command(p, window, "abort");
}

template <typename P>
void close_card_of_window(P& p, WindowHandle window) {
  if (p.with_list([&](auto& l) { return l.take_answer_card(window); })) p.close_card();
}

// The answer window lets go of its card; a hidden one goes with it, a shown one stays.
template <typename P>
void release_card_window(P& p) {
  const std::optional<WindowHandle> window =
      p.with_list([](auto& l) { return l.first_with_answer_card(true); });
  if (!window || p.is_visible(*window)) return;
  p.with_list([&](auto& l) { l.clear_requests(*window); });
  p.close_if_hidden(*window);
}

template <typename P>
void report_query_failure(P& p, QueryRequest request, std::string_view text, WindowHandle owner) {
  if (request.kind == QueryKind::Voice) {
    p.post_voice_event(request.overlay, VoiceEvent{VoiceEvent::Failed{std::string(text)}});
    return;
  }
  const bool copied = p.copy_picture(request.picture, owner).has_value();
  p.notify_error(request.name, failure_notice_text(text, request.mode, copied));
}

template <typename P>
void fail_query(P& p, WindowHandle window, QueryRequest request, std::string_view text) {
  if (request.kind == QueryKind::Voice) {
    abort_page(p, window);
    p.close_if_hidden(window);
  } else {
    p.show_beside_selection(window);
    close_card_of_window(p, window);
  }
  report_query_failure(p, std::move(request), text, window);
}

// At a new document of the window: starts the script of its request, or, with none, notes
// whether the empty AI Mode page has loaded (which makes a spare window fresh).
template <typename P>
void run_pending_script(P& p, WindowHandle window) {
  std::optional<QueryRequest> request =
      p.with_list([&](auto& l) { return l.take_request_to_run(window); });
  if (!request) {
    const std::optional<std::string> address = p.page_address(window);
    if (address && is_empty_ai_mode_page(*address)) {
      const MonotonicTime now = p.now();
      p.with_list([&](auto& l) { l.set_loaded_at(window, now); });
    }
    return;
  }
  if (Result<void> started = p.run_script(window, request->script); !started) {
    fail_query(p, window, std::move(*request), started.error().text());
    return;
  }
  const bool place =
      p.with_list([&](auto& l) { return l.store_running_request(window, std::move(*request)); });
  if (place) p.show_beside_selection(window);
}

// A web message of the window's page; `text` is absent when the message is no string.
template <typename P>
void on_page_message(P& p, WindowHandle window, const std::optional<std::string>& text,
                     std::string_view source) {
  if (!text || !is_report_source(source)) return;
  PageMessage message = parse_page_message(*text);
  if (std::holds_alternative<PageMessage::Ready>(message.value)) {
    const std::optional<std::string> command =
        p.with_list([&](auto& l) { return l.take_last_page_command(window); });
    if (command) post_text_to_page(p, window, *command);
    return;
  }
  const std::optional<Running> g = running_of(p, window);
  if (!g) return;
  const bool voice = g->kind == QueryKind::Voice;
  auto post = [&](VoiceEvent event) {
    if (voice) p.post_voice_event(g->overlay, std::move(event));
  };
  std::visit(
      [&]<typename Report>(Report& report) {
        if constexpr (std::is_same_v<Report, PageMessage::Listening>) {
          post(VoiceEvent{VoiceEvent::Listening{}});
        } else if constexpr (std::is_same_v<Report, PageMessage::Heard>) {
          if (!voice) return;
          p.set_title(window, report.words);
          post(VoiceEvent{VoiceEvent::Heard{report.words}});
        } else if constexpr (std::is_same_v<Report, PageMessage::Silent>) {
          take_running(p, window);
          if (!voice) return;
          post(VoiceEvent{VoiceEvent::Silent{}});
          p.close_if_hidden(window);
        } else if constexpr (std::is_same_v<Report, PageMessage::Sent>) {
          take_running(p, window);
          if (!voice) return;
          post(VoiceEvent{VoiceEvent::Done{}});
          p.show_beside_selection(window);
        } else if constexpr (std::is_same_v<Report, PageMessage::Answer>) {
          if (g->mode == Mode::answer && g->answer_card) p.set_card_text(report.text, false);
          if (report.complete) take_running(p, window);
        } else if constexpr (std::is_same_v<Report, PageMessage::Show>) {
          if (voice) {
            take_running(p, window);
            abort_page(p, window);
            post(VoiceEvent{VoiceEvent::Failed{report.text}});
          }
          p.show_beside_selection(window);
          close_card_of_window(p, window);
          p.notify_error(g->name, shown_page_notice_text(report.text));
        } else if constexpr (std::is_same_v<Report, PageMessage::Failed>) {
          if (std::optional<QueryRequest> taken = take_running(p, window)) {
            fail_query(p, window, std::move(*taken), report.text);
          }
        }
      },
      message.value);
}

// Puts the request into a browser window: the spare one when there is one, else a new hidden
// one. The error's text when no window could be made or navigated; the request is dropped.
template <typename P>
Result<void> open_query_in_browser(P& p, std::string_view address, QueryRequest request,
                                   std::optional<IntRect> selection) {
  const bool ai_mode = address == kAiModeUrl;
  const MonotonicTime now = p.now();
  const std::optional<SpareStatus> spare =
      p.with_list([&](auto& l) { return l.spare_window_status(now); });
  WindowHandle window = 0;
  bool made = false;
  if (spare) {
    window = spare->window;
  } else {
    Result<WindowHandle> created = p.create_window(false);
    if (!created) return std::unexpected(created.error());
    window = *created;
    made = true;
  }
  const bool fresh = spare && spare->fresh;
  const bool on_the_way = spare && spare->loading;
  if (!(ai_mode && (fresh || on_the_way))) {
    if (Result<void> opened = p.navigate(window, address); !opened) {
      // A window made for this query alone would stay hidden with nothing to do.
      if (made) p.close_if_hidden(window);
      return opened;
    }
  }
  const Mode mode = request.mode;
  const QueryKind kind = request.kind;
  if (mode == Mode::answer) release_card_window(p);
  p.set_title(window, request.title);
  const bool ready = ai_mode && fresh;
  p.with_list([&](auto& l) {
    l.store_query(window, std::move(request), std::string(address), ready, selection, mode);
  });
  if (ready) {
    if (kind == QueryKind::Button && mode != Mode::answer) p.show_beside_selection(window);
    if (p.with_list([&](auto& l) { return l.has_controller(window); })) {
      run_pending_script(p, window);
    }
  }
  if (!p.spare_timer_armed()) p.arm_spare_timer();
  return {};
}

// The user let go of a spoken question: its page is told "stop".
template <typename P>
void stop_voice_question(P& p) {
  const auto window = p.with_list([](auto& l) { return l.first_voice_window(); });
  if (window) send_command(p, *window, "stop");
}

// The spoken question is cancelled: its page is told "abort" and a hidden window goes.
template <typename P>
void abort_voice_question(P& p) {
  const auto window = p.with_list([](auto& l) { return l.first_voice_window(); });
  if (!window) return;
  p.with_list([&](auto& l) { l.drop_voice_requests(*window); });
  abort_page(p, *window);
  p.close_if_hidden(*window);
}

}  // namespace query_run
}  // namespace tessivo
