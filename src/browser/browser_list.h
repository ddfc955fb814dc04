#pragma once
// The program's browser windows as one list of records, most recently used last, and the
// short steps that read and change it. Each step works on the list alone and calls out to
// nothing, so the UI thread can hold the list for exactly one step and make every call that
// may re-enter the browser module after it has let go. A window is named by its handle; a
// handle that is not in the list changes nothing.
//
// The platform's parts of a record (the web view's controller, the window's icons) are type
// parameters, so that the steps are the same on Windows and in the host tests.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "base/rect.h"
#include "query/records.h"
#include "settings/settings.h"

namespace tessivo {

using MonotonicTime = std::chrono::steady_clock::time_point;

// A loaded AI Mode page is fresh for less than this long.
inline constexpr std::chrono::seconds kSpareFreshFor{1800};

template <typename Controller, typename Icons>
struct BrowserWindow {
  std::optional<QueryRequest> pending_request;  // waits for the page's document
  std::optional<QueryRequest> running_request;  // its script has been started
  Icons icons{};
  std::optional<std::string> pending_url;  // opened once the controller exists
  std::optional<std::string> retry_url;    // the query's address, for one more attempt
  std::optional<MonotonicTime> loaded_at;  // the empty AI Mode page finished loading
  WindowHandle window = 0;
  std::optional<Controller> controller;
  uint64_t newest_navigation = 0;
  std::optional<std::string> last_page_command;  // "stop" or "abort"
  IntRect selection;                             // meaningful while placement_mode is set
  std::optional<Mode> placement_mode;
  bool spare = false;
  bool loading = false;  // the spare window is loading the AI Mode page
  bool place_when_running = false;
  bool answer_card = false;
  bool url_window = false;
  bool sign_in_visited = false;  // a navigation to the accounts site started since the check
  bool own_title = false;
};

struct SpareStatus {
  WindowHandle window = 0;
  bool fresh = false;
  bool loading = false;
  friend bool operator==(const SpareStatus&, const SpareStatus&) = default;
};

// What to do after a failed load of a window's page.
struct LoadAgain {
  std::string url;
};
struct FailRequest {
  QueryRequest request;
};
using AfterFailedLoad = std::variant<std::monostate, LoadAgain, FailRequest>;

struct SignInVisit {
  bool was_visited = false;
  bool spare = false;
};

template <typename Controller, typename Icons>
class BrowserList {
 public:
  using Window = BrowserWindow<Controller, Icons>;

  const std::vector<Window>& windows() const { return windows_; }
  bool contains(WindowHandle window) const { return find(window) != nullptr; }

  void add_browser_window(WindowHandle window, Icons icons, bool spare) {
    Window record;
    record.window = window;
    record.icons = std::move(icons);
    record.spare = spare;
    windows_.push_back(std::move(record));
  }

  std::optional<Window> remove_browser_window(WindowHandle window) {
    const auto at = position(window);
    if (at == windows_.end()) return std::nullopt;
    Window record = std::move(*at);
    windows_.erase(at);
    return record;
  }

  // The whole list, in order; the list is empty afterwards.
  std::vector<Window> take_all() { return std::exchange(windows_, {}); }

  struct Attached {
    bool found = false;
    std::optional<std::string> pending_url;
  };
  // Stores the controller and takes the address that waited for it.
  Attached attach_controller(WindowHandle window, Controller controller) {
    Window* record = find(window);
    if (!record) return {};
    record->controller = std::move(controller);
    return {true, std::exchange(record->pending_url, std::nullopt)};
  }

  std::optional<Controller> controller_of(WindowHandle window) const {
    const Window* record = find(window);
    if (!record) return std::nullopt;
    return record->controller;
  }

  // The first window that has a controller, and that controller.
  std::optional<std::pair<WindowHandle, Controller>> first_with_controller() const {
    for (const Window& record : windows_) {
      if (record.controller) return std::pair{record.window, *record.controller};
    }
    return std::nullopt;
  }

  std::vector<WindowHandle> windows_without_controller() const {
    std::vector<WindowHandle> out;
    for (const Window& record : windows_) {
      if (!record.controller) out.push_back(record.window);
    }
    return out;
  }

  void set_pending_url(WindowHandle window, std::string url) {
    if (Window* record = find(window)) record->pending_url = std::move(url);
  }

  std::optional<std::string> take_pending_url(WindowHandle window) {
    return take(window, &Window::pending_url);
  }
  std::optional<QueryRequest> take_pending_request(WindowHandle window) {
    return take(window, &Window::pending_request);
  }
  std::optional<QueryRequest> take_running_request(WindowHandle window) {
    return take(window, &Window::running_request);
  }

  // The request whose script runs on the page that has just loaded: the pending one, else a
  // running button query (its page went through one of Google's own); a running spoken
  // question lost its page and is dropped.
  std::optional<QueryRequest> take_request_to_run(WindowHandle window) {
    Window* record = find(window);
    if (!record) return std::nullopt;
    record->loading = false;
    if (record->pending_request) return std::exchange(record->pending_request, std::nullopt);
    std::optional<QueryRequest> running = std::exchange(record->running_request, std::nullopt);
    if (running && running->kind == QueryKind::Button) return running;
    return std::nullopt;
  }

  // Returns (and clears) whether the window is to be shown now that the script runs.
  bool store_running_request(WindowHandle window, QueryRequest request) {
    Window* record = find(window);
    if (!record) return false;
    record->running_request = std::move(request);
    return std::exchange(record->place_when_running, false);
  }

  // Gives the window a new query and makes it the most recently used. `ready`: it already
  // shows a fresh AI Mode page that the query is for, so its address needs no new attempt.
  void store_query(WindowHandle window, QueryRequest request, std::string url, bool ready,
                   std::optional<IntRect> selection, Mode mode) {
    Window* record = move_to_end(window);
    if (!record) return;
    const bool button = request.kind == QueryKind::Button;
    record->pending_request = std::move(request);
    record->retry_url = ready ? std::nullopt : std::optional<std::string>(std::move(url));
    if (selection) {
      record->selection = *selection;
      record->placement_mode = mode;
    } else {
      record->placement_mode = std::nullopt;
    }
    record->loaded_at = std::nullopt;
    record->last_page_command = std::nullopt;
    record->spare = false;
    record->loading = false;
    if (!ready && mode != Mode::answer && button) record->place_when_running = true;
    if (mode == Mode::answer) record->answer_card = true;
  }

  void clear_requests(WindowHandle window) {
    if (Window* record = find(window)) {
      record->pending_request = std::nullopt;
      record->running_request = std::nullopt;
    }
  }

  void drop_voice_requests(WindowHandle window) {
    Window* record = find(window);
    if (!record) return;
    for (auto* request : {&record->pending_request, &record->running_request}) {
      if (*request && (*request)->kind == QueryKind::Voice) *request = std::nullopt;
    }
  }

  void set_last_page_command(WindowHandle window, std::string command) {
    if (Window* record = find(window)) record->last_page_command = std::move(command);
  }
  std::optional<std::string> take_last_page_command(WindowHandle window) {
    return take(window, &Window::last_page_command);
  }

  // The first window whose current request (pending, else running) is a spoken question.
  std::optional<WindowHandle> first_voice_window() const {
    for (const Window& record : windows_) {
      const auto& current =
          record.pending_request ? record.pending_request : record.running_request;
      if (current && current->kind == QueryKind::Voice) return record.window;
    }
    return std::nullopt;
  }

  // The first window with `answer_card` set; with `clear`, the flag is cleared on it.
  std::optional<WindowHandle> first_with_answer_card(bool clear) {
    for (Window& record : windows_) {
      if (!record.answer_card) continue;
      if (clear) record.answer_card = false;
      return record.window;
    }
    return std::nullopt;
  }

  bool has_controller(WindowHandle window) const {
    const Window* record = find(window);
    return record && record->controller.has_value();
  }

  bool window_has_answer_card(WindowHandle window) const {
    const Window* record = find(window);
    return record && record->answer_card;
  }

  // Clears the window's answer-card flag; whether it was set.
  bool take_answer_card(WindowHandle window) {
    Window* record = find(window);
    return record && std::exchange(record->answer_card, false);
  }

  // The spare window (the first with `spare`), whether it is fresh at `now` and whether it
  // is loading; nothing when no window is the spare.
  std::optional<SpareStatus> spare_window_status(MonotonicTime now) const {
    for (const Window& record : windows_) {
      if (!record.spare) continue;
      const bool fresh = record.controller.has_value() && record.loaded_at &&
                         now - *record.loaded_at < kSpareFreshFor;
      return SpareStatus{record.window, fresh, record.loading};
    }
    return std::nullopt;
  }

  void mark_url_window(WindowHandle window) {
    if (Window* record = move_to_end(window)) {
      record->placement_mode = std::nullopt;
      record->url_window = true;
    }
  }

  // The windows opened for an address, the most recently used first.
  std::vector<WindowHandle> url_windows_newest_first() const {
    std::vector<WindowHandle> out;
    for (auto at = windows_.rbegin(); at != windows_.rend(); ++at) {
      if (at->url_window) out.push_back(at->window);
    }
    return out;
  }

  // A reload of the AI Mode page begins (true) or could not begin (false).
  void set_loading(WindowHandle window, bool loading) {
    if (Window* record = find(window)) {
      record->loading = loading;
      if (loading) record->loaded_at = std::nullopt;
    }
  }

  void set_loaded_at(WindowHandle window, std::optional<MonotonicTime> at) {
    if (Window* record = find(window)) record->loaded_at = at;
  }

  void set_sign_in_visited(WindowHandle window) {
    if (Window* record = find(window)) record->sign_in_visited = true;
  }

  // Clears `sign_in_visited`: whether it was set, and whether the window is the spare.
  SignInVisit take_sign_in_visited(WindowHandle window) {
    Window* record = find(window);
    if (!record) return {};
    return {std::exchange(record->sign_in_visited, false), record->spare};
  }

  // Whether an event of navigation `id` belongs to a navigation older than the newest.
  bool is_older_navigation(WindowHandle window, uint64_t id) const {
    const Window* record = find(window);
    return record && id < record->newest_navigation;
  }

  void note_navigation_started(WindowHandle window, uint64_t id) {
    if (Window* record = find(window)) {
      record->newest_navigation = std::max(record->newest_navigation, id);
    }
  }

  // The request a page's reports and permissions concern: the pending one, else the running.
  std::optional<QueryKind> current_request_kind(WindowHandle window) const {
    const Window* record = find(window);
    if (!record) return std::nullopt;
    if (record->pending_request) return record->pending_request->kind;
    if (record->running_request) return record->running_request->kind;
    return std::nullopt;
  }

  std::optional<Mode> running_request_mode(WindowHandle window) const {
    const Window* record = find(window);
    if (!record || !record->running_request) return std::nullopt;
    return record->running_request->mode;
  }

  struct Placement {
    IntRect selection;
    Mode mode = Mode::ai;
  };
  std::optional<Placement> placement(WindowHandle window) const {
    const Window* record = find(window);
    if (!record || !record->placement_mode) return std::nullopt;
    return Placement{record->selection, *record->placement_mode};
  }

  void set_own_title(WindowHandle window) {
    if (Window* record = find(window)) record->own_title = true;
  }
  bool has_own_title(WindowHandle window) const {
    const Window* record = find(window);
    return record && record->own_title;
  }

  bool is_spare(WindowHandle window) const {
    const Window* record = find(window);
    return record && record->spare;
  }

  // After a failed load: load the query's address once more, fail the window's request, or
  // nothing. `server_answered`: an HTTP status other than 0 was read.
  AfterFailedLoad decide_after_failed_load(WindowHandle window, bool server_answered) {
    Window* record = find(window);
    if (!record) return std::monostate{};
    if (server_answered && record->running_request) return std::monostate{};
    if (!record->pending_request && !record->running_request) return std::monostate{};
    if (std::optional<std::string> url = std::exchange(record->retry_url, std::nullopt)) {
      if (!record->pending_request) {
        record->pending_request = std::exchange(record->running_request, std::nullopt);
      }
      return LoadAgain{std::move(*url)};
    }
    auto& taken = record->pending_request ? record->pending_request : record->running_request;
    return FailRequest{*std::exchange(taken, std::nullopt)};
  }

  Window* find(WindowHandle window) {
    const auto at = position(window);
    return at == windows_.end() ? nullptr : &*at;
  }
  const Window* find(WindowHandle window) const {
    const auto at = std::find_if(windows_.begin(), windows_.end(),
                                 [&](const Window& record) { return record.window == window; });
    return at == windows_.end() ? nullptr : &*at;
  }

 private:
  template <typename T>
  std::optional<T> take(WindowHandle window, std::optional<T> Window::*field) {
    Window* record = find(window);
    if (!record) return std::nullopt;
    return std::exchange(record->*field, std::nullopt);
  }

  typename std::vector<Window>::iterator position(WindowHandle window) {
    return std::find_if(windows_.begin(), windows_.end(),
                        [&](const Window& record) { return record.window == window; });
  }

  Window* move_to_end(WindowHandle window) {
    const auto at = position(window);
    if (at == windows_.end()) return nullptr;
    std::rotate(at, at + 1, windows_.end());
    return &windows_.back();
  }

  std::vector<Window> windows_;
};

}  // namespace tessivo
