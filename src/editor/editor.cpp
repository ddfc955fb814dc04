#include "editor/editor.h"

#include <algorithm>
#include <utility>

#include "base/utf.h"
#include "draw/render.h"
#include "editor/chrome.h"
#include "editor/paint.h"
#include "editor/panels.h"
#include "selection/selection.h"
#include "text/text.h"

namespace tessivo {
namespace {

EditorCursor cursor_of(SelectionCursor c) {
  switch (c) {
    case SelectionCursor::Arrow:
      return EditorCursor::Arrow;
    case SelectionCursor::Cross:
      return EditorCursor::Cross;
    case SelectionCursor::IBeam:
      return EditorCursor::IBeam;
    case SelectionCursor::SizeAll:
      return EditorCursor::SizeAll;
    case SelectionCursor::SizeNwse:
      return EditorCursor::SizeNwse;
    case SelectionCursor::SizeNesw:
      return EditorCursor::SizeNesw;
    case SelectionCursor::SizeWe:
      return EditorCursor::SizeWe;
    case SelectionCursor::SizeNs:
      return EditorCursor::SizeNs;
  }
  return EditorCursor::Arrow;
}

bool is_chat_button(const Settings& settings, PanelItem item) {
  return item.kind == PanelItem::Kind::Query && item.button < settings.buttons.size() &&
         settings.buttons[item.button].mode == Mode::chat;
}

}  // namespace

PanelItem key_to_panel_item(uint32_t virtual_key, const Settings& settings) {
  const uint32_t code =
      virtual_key >= 'a' && virtual_key <= 'z' ? virtual_key - ('a' - 'A') : virtual_key;
  if (const Tool tool = tool_for_letter(code); tool != Tool::None) return PanelItem::of_tool(tool);
  for (uint64_t i = 0; i < settings.buttons.size(); ++i) {
    const auto& key = settings.buttons[i].key;
    if (!key || key->empty()) continue;
    size_t pos = 0;
    char32_t first = next_code_point(*key, pos);
    if (first >= U'a' && first <= U'z') first -= U'a' - U'A';
    if (first == code) return PanelItem::of_query(i);
  }
  return PanelItem::none();
}

IntPoint Editor::cursor_in_image() const {
  const IntPoint screen = host_->cursor_position().value_or(IntPoint{});
  return session->from_screen(screen);
}

std::optional<IntRect> Editor::window_under_cursor() const {
  const IntPoint p = cursor_in_image();
  return session->frozen.window_at(p.x, p.y);
}

std::optional<IntRect> Editor::freeze_screen(std::shared_ptr<const Settings> settings) {
  if (session) {
    if (session->is_idle()) start_over();
    return std::nullopt;
  }
  auto fresh =
      EditorSession::freeze(*host_, std::move(settings), remembered_colour, remembered_width);
  if (!fresh) {
    host_->notify_error(translate("The screen didn't freeze"), fresh.error().text());
    return std::nullopt;
  }
  session = std::move(*fresh);
  session->hover_window = window_under_cursor();
  invalidate_chrome();
  return session->frozen.screen_rect();
}

void Editor::start_over() {
  if (!session) return;
  EditorSession& s = *session;
  cancel_text();  // an edited label goes back first, then everything goes
  s.selection = {};
  s.selection_drag = {};
  s.history = {};
  s.selected_shape.reset();
  s.shape_drag.reset();
  s.stroke.reset();
  s.shape_layer.reset();
  s.tool = Tool::None;
  s.hover_item = PanelItem::none();
  s.tooltip_shown = false;
  s.palette_shown = false;
  s.snap_candidate.reset();
  s.hover_window = window_under_cursor();
  invalidate_chrome();
}

void Editor::close() {
  if (!session) return;
  // Taken out first: what hiding the window sends back must find no session.
  EditorSession closing = std::move(*session);
  session.reset();
  if (closing.spoken_question) host_->abort_voice_question();
  remembered_colour = closing.colour_index;
  remembered_width = closing.width;
  for (uint32_t id = 1; id <= kTimerCount; ++id) host_->kill_timer(id);
  host_->release_mouse();
  host_->hide();
}  // the session's canvas, fonts, pictures and settings handle go here

void Editor::invalidate_chrome() {
  if (!session) return;
  const IntRect area = chrome_area(layout_chrome(*session, host_->model_download_fraction()));
  const IntRect changed = rect_union(area, session->last_chrome.value_or(IntRect{}));
  session->last_chrome = area.is_empty() ? std::nullopt : std::optional<IntRect>(area);
  if (!changed.is_empty()) host_->invalidate(changed);
}

void Editor::refresh_hover(uint32_t virtual_key) {
  if (virtual_key != kKeyControl || !session) return;
  EditorSession& s = *session;
  if (s.selection.valid || !s.selection_drag.is_none()) return;
  const std::optional<IntRect> window = window_under_cursor();
  if (window == s.hover_window) return;
  s.hover_window = window;
  invalidate_chrome();
}

void Editor::escape() {
  EditorSession& s = *session;
  if (s.hold.kind != HoldKind::None || s.spoken_question) {
    host_->kill_timer(kHoldTimer);
    host_->kill_timer(kHoldPollTimer);
    s.hold = {};
    if (s.spoken_question) {
      s.spoken_question.reset();
      host_->kill_timer(kDotTimer);
      host_->kill_timer(kVoiceWatchdogTimer);
      host_->abort_voice_question();
    }
    invalidate_chrome();
    return;
  }
  if (s.palette_shown) {
    s.palette_shown = false;
    invalidate_chrome();
    return;
  }
  close();
}

void Editor::key_down(uint32_t virtual_key, bool repeat) {
  if (!repeat) refresh_hover(virtual_key);
  if (!session) return;
  const bool ctrl = host_->key_down(kKeyControl);
  const bool shift = host_->key_down(kKeyShift);
  if (session->text_box && !text_box_key(virtual_key, ctrl, shift)) return;
  if (virtual_key == kKeyEscape) {
    escape();
    return;
  }
  if (!session->is_idle()) return;
  EditorSession& s = *session;
  if ((virtual_key == kKeyBack || virtual_key == kKeyDelete) && s.selected_shape) {
    // Not under a drag, whose shape the index names: it would land on another shape.
    if (!s.shape_drag && !s.stroke) delete_selected_shape();
    return;
  }
  if (virtual_key == kKeyReturn) {
    copy();
    return;
  }
  if (!ctrl) {
    const PanelItem item = key_to_panel_item(virtual_key, *s.settings);
    if (item.is_none()) return;
    if (is_chat_button(*s.settings, item)) {
      // Held down, the key repeats; the hold starts once.
      if (!repeat) hold_query(item.button, HoldKind::Key, uint16_t(virtual_key));
      return;
    }
    run_action(item);  // a tool's key toggles it on every repeat
    return;
  }
  switch (virtual_key) {
    case 'A': {
      const IntPoint p = cursor_in_image();
      select_monitor(s.selection, s.selection_drag, s.bounds, s.frozen.monitors, p.x, p.y);
      invalidate_chrome();
      break;
    }
    case 'C':
      shift ? copy_text() : copy();
      break;
    case 'S':
      save(shift);
      break;
    case 'M':
      mask();
      break;
    case 'R':
      record();
      break;
    case 'Z':
      undo_redo(shift ? HistoryStep::Redo : HistoryStep::Undo);
      break;
    case 'Y':
      undo_redo(HistoryStep::Redo);
      break;
    default:  // any other key with Ctrl does nothing
      break;
  }
}

void Editor::key_up(uint32_t virtual_key) {
  refresh_hover(virtual_key);
  release_hold(HoldKind::Key, uint16_t(virtual_key));
}

void Editor::mouse_down(int32_t x, int32_t y) {
  if (!session || !session->is_idle()) return;
  EditorSession& s = *session;
  // A shown tooltip leaves the screen at once, whatever the press does.
  if (std::exchange(s.tooltip_shown, false)) invalidate_chrome();
  s.snap_candidate.reset();
  // A press anywhere but on the Palette button ends the typing; with the palette open a press
  // only picks a colour or closes it.
  if (!s.palette_shown && item_at(x, y).kind != PanelItem::Kind::Palette) commit_text();
  if (s.palette_shown) {
    if (const auto palette = palette_layout(s)) {
      const auto& swatches = palette->swatches;
      for (size_t i = 0; i < swatches.size() && i < s.palette.size(); ++i) {
        if (swatches[i].contains(x, y)) {
          s.colour_index = i;
          if (s.text_box) {
            s.text_box->colour = Rgba::from_word(s.palette[i]);
            layout_text_box();
          }
          break;
        }
      }
    }
    s.palette_shown = false;
    invalidate_chrome();
    return;
  }
  if (const PanelItem item = item_at(x, y); !item.is_none()) {
    if (is_chat_button(*s.settings, item)) {
      host_->capture_mouse();
      hold_query(item.button, HoldKind::Mouse, 0);
    } else {
      run_action(item);
    }
    return;
  }
  if (const auto hit = hit_shape(x, y)) {
    grab_shape(*hit, x, y);
    return;
  }
  if (s.selected_shape) {
    s.selected_shape.reset();
    invalidate_chrome();
  }
  const int32_t tolerance = selection_tolerance(s.frozen.monitors, x, y);
  const SelectionHit hit = s.selection.hit(x, y, tolerance);
  switch (selection_press(s.selection, hit, s.has_shapes(), s.tool)) {
    case SelectionPress::Nothing:
      return;
    case SelectionPress::TextBox:
      open_text_box(x, y);
      invalidate_chrome();
      return;
    case SelectionPress::Stroke:
      start_stroke(x, y);
      return;
    case SelectionPress::NewDrag:
      s.snap_candidate = s.frozen.window_at(x, y);
      break;
    case SelectionPress::Drag:
      break;
  }
  s.selection.begin_drag(s.selection_drag, s.bounds, x, y, tolerance);
  host_->capture_mouse();
  invalidate_chrome();
}

void Editor::double_click(int32_t x, int32_t y) {
  if (!session || !session->is_idle() || session->text_box) return;
  // Anything but a label is a press, so that the second click of a quick pair is not lost.
  if (!edit_label_at(x, y)) mouse_down(x, y);
}

void Editor::mouse_move(int32_t x, int32_t y) {
  if (!session) return;
  EditorSession& s = *session;
  if (s.shape_drag) {
    drag_shape(x, y);
    return;
  }
  if (s.stroke) {
    grow_stroke(x, y);
    return;
  }
  if (!s.selection_drag.is_none()) {
    s.selection.drag_to(s.selection_drag, s.bounds, x, y);
    invalidate_chrome();
    return;
  }
  if (update_hover_window(s.selection, s.frozen.windows, x, y, s.hover_window)) {
    invalidate_chrome();
  }
  const PanelItem item = item_at(x, y);
  if (item == s.hover_item) return;  // moving within one button does not restart its timer
  s.hover_item = item;
  s.tooltip_shown = false;
  if (item.is_none()) {
    host_->kill_timer(kTooltipTimer);
  } else {
    host_->set_timer(kTooltipTimer, 450);
  }
  invalidate_chrome();
}

void Editor::end_drag() {
  if (!session) return;
  EditorSession& s = *session;
  if (const auto drag = std::exchange(s.shape_drag, std::nullopt)) {
    end_shape_drag(*drag);
    return;
  }
  if (s.stroke) {
    end_stroke();
    return;
  }
  if (s.selection_drag.is_none()) return;
  s.selection.finish_drag(s.selection_drag, s.bounds, s.snap_candidate, s.hover_window);
  invalidate_chrome();
}

void Editor::left_up() {
  host_->release_mouse();
  end_drag();
  release_hold(HoldKind::Mouse, 0);
}

void Editor::right_up() {
  if (!session) {
    close();
    return;
  }
  if (!session->is_idle()) return;
  if (session->palette_shown) {
    session->palette_shown = false;
    invalidate_chrome();
  } else if (session->selection.valid) {
    start_over();
  } else {
    close();
  }
}

void Editor::wheel(int32_t delta) {
  if (!session) return;
  EditorSession& s = *session;
  const float step = float(delta) / 120.0f;
  s.width = std::clamp(s.width + step, 1.0f, 50.0f);
  if (s.text_box) {
    // The text's size and the width are one value while typing.
    s.text_box->size = std::clamp(s.text_box->size + step, 1.0f, 50.0f);
    s.width = s.text_box->size;
  }
  layout_text_box();
  const IntPoint p = cursor_in_image();
  s.width_preview = {true, p.x, p.y};
  host_->set_timer(kWidthPreviewTimer, 700);
  invalidate_chrome();
}

void Editor::capture_changed() { end_drag(); }

void Editor::update_cursor() {
  if (!session) {
    host_->set_cursor(EditorCursor::Arrow);
    return;
  }
  const EditorSession& s = *session;
  if (s.pending_query || !s.busy.is_none()) {
    host_->set_cursor(EditorCursor::AppStarting);
    return;
  }
  const IntPoint p = cursor_in_image();
  if (const auto panels = layout_panels(s)) {
    if (panels->tools.panel.contains(p.x, p.y) || panels->queries.panel.contains(p.x, p.y)) {
      host_->set_cursor(EditorCursor::Arrow);
      return;
    }
  }
  if (const auto palette = palette_layout(s); palette && palette->palette.contains(p.x, p.y)) {
    host_->set_cursor(EditorCursor::Arrow);
    return;
  }
  if (const auto grabbed = hit_shape(p.x, p.y)) {
    if (grabbed->kind == ShapeDrag::Kind::Handle) {
      host_->set_cursor(EditorCursor::Hand);
    } else {
      host_->set_cursor(s.tool == Tool::Text ? EditorCursor::IBeam : EditorCursor::SizeAll);
    }
    return;
  }
  const SelectionHit hit =
      s.selection.hit(p.x, p.y, selection_tolerance(s.frozen.monitors, p.x, p.y));
  host_->set_cursor(cursor_of(selection_cursor(hit, s.has_shapes(), s.tool)));
}

void Editor::timer(uint32_t id) {
  host_->kill_timer(id);
  if (id == kHoldTimer) ++request_counter;  // the number is used up with or without a session
  if (!session) return;
  EditorSession& s = *session;
  switch (id) {
    case kTooltipTimer:
      s.tooltip_shown = !s.hover_item.is_none();
      invalidate_chrome();
      break;
    case kWidthPreviewTimer:
      s.width_preview.shown = false;
      invalidate_chrome();
      break;
    case kHoldTimer:
      hold_expired();
      break;
    case kHoldPollTimer:
      poll_hold();
      break;
    case kToastTimer:
      s.toast.reset();
      invalidate_chrome();
      break;
    case kCaretTimer:
      if (s.text_box) {
        s.text_box->caret_visible = !s.text_box->caret_visible;
        if (!s.text_box->caret_rect.is_empty()) host_->invalidate(s.text_box->caret_rect);
        host_->set_timer(kCaretTimer, kCaretBlinkMs);
      }
      break;
    case kDotTimer:
      blink_dot();
      break;
    case kVoiceWatchdogTimer:
      voice_watchdog();
      break;
    default:
      break;
  }
}

std::optional<IntRect> Editor::paint(const IntRect& area) {
  if (!session) return std::nullopt;
  return paint_session(*session, area, host_->model_download_fraction());
}

void Editor::run_action(PanelItem item) {
  if (!session) return;
  EditorSession& s = *session;
  using Kind = PanelItem::Kind;
  switch (item.kind) {
    case Kind::Tool:
      s.tool = s.tool == item.tool ? Tool::None : item.tool;
      invalidate_chrome();
      break;
    case Kind::Palette:
      s.palette_shown = !s.palette_shown;
      invalidate_chrome();
      break;
    case Kind::Mask:
      mask();
      break;
    case Kind::Undo:
      undo_redo(HistoryStep::Undo);
      break;
    case Kind::Copy:
      copy();
      break;
    case Kind::CopyText:
      copy_text();
      break;
    case Kind::Save:
      save(false);
      break;
    case Kind::Record:
      record();
      break;
    case Kind::Query:
      send_query(item.button);
      break;
    case Kind::Close:
      close();
      break;
    case Kind::Microphone:  // the recording control panel's buttons act there
    case Kind::Pause:
    case Kind::Resume:
    case Kind::Stop:
    case Kind::None:
      break;
  }
}

void Editor::undo_redo(HistoryStep step) {
  if (!session) return;
  EditorSession& s = *session;
  if (s.stroke || s.shape_drag) return;
  const bool changed = step == HistoryStep::Undo ? s.history.undo() : s.history.redo();
  if (!changed) return;
  s.selected_shape.reset();
  s.shape_layer.reset();
  if (s.selection.has_region()) host_->invalidate(s.selection.rect);
  invalidate_chrome();
}

PanelItem Editor::item_at(int32_t x, int32_t y) const {
  if (!session) return PanelItem::none();
  const auto panels = layout_panels(*session);
  if (!panels) return PanelItem::none();
  for (const PanelLayout* panel : {&panels->tools, &panels->queries}) {
    for (const PanelButton& b : panel->items) {
      if (!b.item.is_none() && b.rect.contains(x, y)) return b.item;
    }
  }
  return PanelItem::none();
}

std::optional<Image> Editor::render() const {
  if (!session) return std::nullopt;
  const EditorSession& s = *session;
  if (!s.selection.valid || s.selection.rect.width() <= 0 || s.selection.rect.height() <= 0) {
    return std::nullopt;
  }
  return render_selection(s.frozen.image, s.selection.rect, s.history.shapes);
}

void Editor::toast(PanelItem anchor, std::string text) {
  if (!session) return;
  const uint64_t characters = count_code_points(text);
  const uint64_t milliseconds = std::clamp<uint64_t>(characters * 70, 3000, 8000);
  session->toast = Toast{anchor, std::move(text)};
  host_->set_timer(kToastTimer, uint32_t(milliseconds));
  invalidate_chrome();
}

void Editor::on_result(OverlayResult result) {
  std::visit(
      [this](auto&& r) {
        using R = std::decay_t<decltype(r)>;
        if constexpr (std::is_same_v<R, OverlayResult::Query>) {
          on_query_result(r.request, std::move(r.result));
        } else if constexpr (std::is_same_v<R, OverlayResult::Voice>) {
          on_voice_event(std::move(r.event));
        } else if constexpr (std::is_same_v<R, OverlayResult::Text>) {
          on_text_result(r.run, std::move(r.result));
        } else {
          on_mask_result(r.run, std::move(r.result));
        }
      },
      result.value);
}

}  // namespace tessivo
