#pragma once
// The editor as the overlay window sees it: the open session (if any), what a closed session
// leaves for the next one, and the handling of every input, timer and paint. The window only
// translates its messages into these calls and copies the painted area to the screen; every
// effect on the window goes through the host.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/rect.h"
#include "editor/editor_host.h"
#include "editor/results.h"
#include "editor/session.h"
#include "image/image.h"
#include "settings/settings.h"

namespace tessivo {

// The overlay's timers.
enum EditorTimer : uint32_t {
  kTooltipTimer = 1,        // 450 ms after the mouse reaches a panel button
  kWidthPreviewTimer = 2,   // 700 ms after a wheel turn
  kHoldTimer = 3,           // 350 ms: a held chat button becomes a spoken question
  kHoldPollTimer = 4,       // 100 ms: is the held key or button still down?
  kToastTimer = 5,          // the toast's time
  kCaretTimer = 6,          // 530 ms: the caret blinks
  kDotTimer = 7,            // 400 ms: the spoken question's dot blinks
  kVoiceWatchdogTimer = 8,  // the spoken question gives up
};
inline constexpr uint32_t kTimerCount = 8;
inline constexpr uint32_t kCaretBlinkMs = 530;

enum class HistoryStep : uint8_t { Undo, Redo };

// The panel button of a key: the tools' letters first (a to z folded to upper case, so that the
// keypad's keys and F1 to F11, whose codes are those letters', act as the letters), then the
// first query button whose key starts with that character; none otherwise.
PanelItem key_to_panel_item(uint32_t virtual_key, const Settings& settings);

class Editor {
 public:
  explicit Editor(EditorHost& host) : host_(&host) {}

  std::optional<EditorSession> session;
  std::optional<float> remembered_width;  // of the last closed session
  uint64_t remembered_colour = 0;         // its palette index
  uint64_t request_counter = 0;           // the last request number handed out
  // The last run number handed out to a text-reading or masking thread. A result is taken
  // only while its run is the one in flight: an older run's result, from before Esc or from an
  // earlier session, is dropped.
  uint64_t run_counter = 0;

  EditorHost& host() const { return *host_; }

  // A capture request: without a session the screen is frozen into a new one and the virtual
  // screen's rectangle (screen coordinates) is given, for the overlay to be shown over it; a
  // failed freeze shows the error balloon. An open, idle session starts over instead, a busy
  // one ignores the request; both give nothing, as the overlay is already shown.
  std::optional<IntRect> freeze_screen(std::shared_ptr<const Settings> settings);
  // A new selection on the same frozen picture: selection, shapes and history go, the
  // picture, palette, colour, width and a toast stay.
  void start_over();
  // Ends the session: its colour and width are remembered, timers killed, the mouse released,
  // the window hidden. Nothing without a session.
  void close();
  // Repaints where the chrome was before and where it is now.
  void invalidate_chrome();

  // Input, in image coordinates.
  void key_down(uint32_t virtual_key, bool repeat);
  void key_up(uint32_t virtual_key);
  // A character typed (WM_CHAR: one UTF-16 unit); only a text box takes it.
  void character(uint32_t unit);
  void mouse_down(int32_t x, int32_t y);
  void double_click(int32_t x, int32_t y);
  void mouse_move(int32_t x, int32_t y);
  void left_up();
  void right_up();
  // A wheel turn of `delta` (120 a notch).
  void wheel(int32_t delta);
  void capture_changed();
  void deactivated() { close(); }
  // Ends a stroke, a shape drag or a selection drag.
  void end_drag();
  // Sets the pointer shape for the cursor's position.
  void update_cursor();
  void timer(uint32_t id);
  // Paints the area into the back buffer; the area to copy to the window, clipped to the image.
  std::optional<IntRect> paint(const IntRect& area);

  // The action of a panel button or of its key.
  void run_action(PanelItem item);
  // Undo or redo of the committed shapes, unless a shape is being drawn or dragged.
  void undo_redo(HistoryStep step);
  // The panel button under the point (image coordinates), the tools panel's first; none.
  PanelItem item_at(int32_t x, int32_t y) const;
  // What a press at the point grabs: a handle of the selected shape first, nothing on the
  // selection's edges, then a body from the top (any shape with no tool, labels with the Text
  // tool, none with a drawing tool); nothing outside the selection.
  std::optional<ShapeHit> hit_shape(int32_t x, int32_t y) const;

  // The text tool. A text box opens at a press (the top-left corner of the first line's text)
  // or on a label taken out of the shapes for editing; every change lays it out again as a live
  // label. Committing puts the label into the shapes (one undo step, none for an unchanged
  // edit); cancelling drops a new text and puts an edited label back as it was.
  void open_text_box(int32_t x, int32_t y);
  void edit_text_shape(uint64_t index);
  void layout_text_box();
  void commit_text();
  void cancel_text();

  // The picture every way out starts from: the selection cut from the frozen image with the
  // committed shapes on it. Nothing without a valid, non-empty selection or when the shapes'
  // pixmap cannot be had. A shape being drawn, a text box and the chrome are not in it.
  std::optional<Image> render() const;
  // A short message beside a panel button, shown 70 ms a character (3 to 8 s).
  void toast(PanelItem anchor, std::string text);

  // The commands of the panel buttons and keys; each does nothing without a session.
  void copy();
  void save(bool ask);  // `ask`: always show the save dialog
  void record();
  void mask();
  void copy_text();
  // A tap on a query button: the selection goes to the button's thread, one request at a time.
  void send_query(uint64_t button);
  // A chat-mode query button's key or mouse button went down: held 350 ms it asks aloud.
  void hold_query(uint64_t button, HoldKind kind, uint16_t key);
  // The held key or mouse button of a query button was let go (or found up).
  void release_hold(HoldKind kind, uint16_t key);
  // A button query whose picture did not go: the picture on the clipboard, Google's plain page
  // (`address`) in the default browser, and the error notice with a hint where to paste.
  void paste_hint(std::string_view address, std::string_view title, std::string_view text,
                  Mode mode);

  // The worker threads' results. Each takes the box and frees it.
  void on_query_result(uint64_t request, std::unique_ptr<QueryResult> result);
  void on_voice_event(std::unique_ptr<VoiceEvent> event);
  void on_text_result(uint64_t run, std::unique_ptr<TextReadResult> result);
  void on_mask_result(uint64_t run, std::unique_ptr<MaskResult> result);
  void on_result(OverlayResult result);

 private:
  // Recomputes the hover window from the cursor for a press or release of Ctrl.
  void refresh_hover(uint32_t virtual_key);
  void escape();
  // The query results: of the button query in flight, and of the spoken question's page.
  void on_button_result(QueryResult result);
  void on_spoken_question_result(QueryResult result);
  // The timers of a hold and a spoken question.
  void hold_expired();
  void poll_hold();
  void blink_dot();
  void voice_watchdog();
  // The spoken question goes with its dot and watchdog timers; the page is not told.
  void drop_spoken_question();
  // The selection in screen coordinates, while it is valid.
  std::optional<IntRect> selection_on_screen() const;
  // While idle with a selection: the session busy at `anchor` with a new run number, and
  // `start` given the rendered selection and that run; a start that fails leaves the session
  // idle with a toast.
  void start_worker(PanelItem anchor, const std::function<Result<void>(Image, uint64_t)>& start);
  std::optional<IntRect> window_under_cursor() const;
  IntPoint cursor_in_image() const;

  // Drawing and dragging shapes.
  void start_stroke(int32_t x, int32_t y);
  void grab_shape(const ShapeHit& hit, int32_t x, int32_t y);
  void drag_shape(int32_t x, int32_t y);
  void grow_stroke(int32_t x, int32_t y);
  void end_stroke();
  void end_shape_drag(const ShapeDrag& drag);
  void delete_selected_shape();
  // A double click on a label opens it for editing; true when it did.
  bool edit_label_at(int32_t x, int32_t y);
  // The keys of an open text box; true when the handling goes on with the editor's keys.
  bool text_box_key(uint32_t virtual_key, bool ctrl, bool shift);
  // The text inserted at the caret, which moves past it, and the box laid out.
  void insert_text(std::string_view text);

  EditorHost* host_;
};

}  // namespace tessivo
