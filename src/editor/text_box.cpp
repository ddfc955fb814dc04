// The text tool: the text box, its live label, its caret and the keys and characters that
// edit it.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "base/utf.h"
#include "base/white_space.h"
#include "editor/editor.h"
#include "geometry/scale.h"
#include "selection/selection.h"
#include "text/fill.h"
#include "text/text.h"

namespace tessivo {
namespace {

// The sizes of a label of font size e (pixels): its shadow's blur radius and offset, and the
// margin its mask keeps around the text for them.
struct LabelSizes {
  float font_size = 0;
  int32_t radius = 0;
  int32_t offset = 0;
  int32_t margin = 0;

  explicit LabelSizes(float e)
      : font_size(e),
        radius(std::max(round_saturated(e / 12), 1)),
        offset(std::max(round_saturated(e / 18), 1)),
        margin(saturate_i32(2 * int64_t{radius} + offset + 1)) {}
};

// The font size of a text box of `size` drawing-width units at the scale.
float font_size_of(float size, float scale) { return (2 * size + 12) * scale; }

IntRect box_at(int64_t left, int64_t top, int64_t right, int64_t bottom) {
  return {saturate_i32(left), saturate_i32(top), saturate_i32(right), saturate_i32(bottom)};
}

IntRect bounds_of(const std::optional<Shape>& shape) { return shape ? shape->bounds() : IntRect{}; }

// The boundaries of the character before and after the caret.
std::size_t previous_boundary(std::string_view text, std::size_t caret) {
  if (caret == 0) return 0;
  std::size_t p = caret - 1;
  while (p > 0 && !is_char_boundary(text, p)) --p;
  return p;
}
std::size_t next_boundary(std::string_view text, std::size_t caret) {
  if (caret >= text.size()) return text.size();
  std::size_t p = caret;
  next_code_point(text, p);
  return p;
}

std::size_t line_start(std::string_view text, std::size_t caret) {
  if (caret == 0) return 0;
  const std::size_t lf = text.rfind('\n', caret - 1);
  return lf == std::string_view::npos ? 0 : lf + 1;
}
std::size_t line_end(std::string_view text, std::size_t caret) {
  const std::size_t lf = text.find('\n', caret);
  return lf == std::string_view::npos ? text.size() : lf;
}

// Windows' line ends as line feeds: CR LF first, then every CR left.
std::string pasted(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r') {
      out += text[i];
      continue;
    }
    out += '\n';
    if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
  }
  return out;
}

bool is_control(char32_t c) { return c < 32 || (c >= 127 && c <= 159); }

}  // namespace

void Editor::open_text_box(int32_t x, int32_t y) {
  if (!session) return;
  EditorSession& s = *session;
  s.selected_shape.reset();
  TextBox box;
  box.x = x;
  box.y = y;
  box.colour = s.current_colour();
  box.size = s.width;
  s.text_box = std::move(box);
  host_->enable_input_method(true);
  layout_text_box();
}

void Editor::edit_text_shape(uint64_t index) {
  if (!session) return;
  EditorSession& s = *session;
  ShapeList& shapes = s.history.shapes;
  if (index >= shapes.size()) return;
  if (!std::holds_alternative<Text>(shapes[index].geometry)) return;
  const Shape shape = shapes[index];  // the list changes below
  const Text* label = &std::get<Text>(shape.geometry);
  const float scale = s.scale_at(label->x, label->y);
  const LabelSizes sizes(label->font_size);
  const float size = std::max((label->font_size / scale - 12) * 0.5f, 1.0f);
  s.history.snapshot();
  shapes.erase(shapes.begin() + ptrdiff_t(index));
  s.selected_shape.reset();
  s.shape_layer.reset();
  if (const IntRect b = shape.bounds(); !b.is_empty()) host_->invalidate(b);
  TextBox box;
  box.text = label->text();
  box.edited_index = index;
  box.edited = shape;
  box.x = saturate_i32(int64_t{label->x} + sizes.margin);
  box.y = saturate_i32(int64_t{label->y} + sizes.margin);
  box.caret = box.text.size();
  box.colour = shape.colour;
  box.size = size;
  s.text_box = std::move(box);
  host_->enable_input_method(true);
  layout_text_box();
}

void Editor::layout_text_box() {
  if (!session || !session->text_box) return;
  EditorSession& s = *session;
  TextBox& box = *s.text_box;
  const float scale = s.scale_at(box.x, box.y);
  const LabelSizes sizes(font_size_of(box.size, scale));
  const IntRect before = rect_union(bounds_of(box.shape), box.caret_rect);
  auto mask =
      host_->render_text_mask(box.text, round_saturated(sizes.font_size), sizes.margin, box.caret);
  if (!mask) {
    host_->print_error_line(
        fill(translate("The label couldn't be drawn: {}"), {{"{}", mask.error().text()}}));
  } else {
    const int64_t left = int64_t{box.x} - sizes.margin;
    const int64_t top = int64_t{box.y} - sizes.margin;
    const int64_t caret_left = left + mask->caret_x;
    const int64_t caret_top = top + mask->caret_y;
    box.caret_rect =
        box_at(caret_left, caret_top, caret_left + std::max(round_saturated(1.5f * scale), 1),
               caret_top + mask->line_height);
    host_->move_composition_window(box.caret_rect.left, box.caret_rect.top);
    box.shape.reset();
    if (!box.text.empty() && mask->width > 0 && mask->height > 0) {
      box.shape = Shape{
          Text(box.text, std::move(mask->coverage), uint32_t(mask->width), uint32_t(mask->height),
               saturate_i32(left), saturate_i32(top), sizes.font_size),
          box.colour, box.size * scale};
    }
  }
  box.caret_visible = true;
  const IntRect changed = rect_union(before, rect_union(bounds_of(box.shape), box.caret_rect));
  if (!changed.is_empty()) host_->invalidate(changed);
  s.composite_dirty = true;
  host_->set_timer(kCaretTimer, kCaretBlinkMs);
}

void Editor::commit_text() {
  if (!session || !session->text_box) return;
  EditorSession& s = *session;
  TextBox box = std::move(*s.text_box);
  s.text_box.reset();
  host_->enable_input_method(false);
  host_->kill_timer(kCaretTimer);
  if (!box.caret_rect.is_empty()) host_->invalidate(box.caret_rect);
  const bool blank = trim_white_space(box.text).empty();
  std::optional<Shape> label = blank ? std::nullopt : std::move(box.shape);
  if (label) {
    if (const IntRect b = label->bounds(); !b.is_empty()) host_->invalidate(b);
  }
  ShapeList& shapes = s.history.shapes;
  if (!box.edited) {
    if (label) {
      s.history.snapshot();
      shapes.push_back(std::move(*label));
      s.selected_shape = shapes.size() - 1;
    }
  } else {
    const uint64_t at = std::min<uint64_t>(box.edited_index, shapes.size());
    if (label) {
      shapes.insert(shapes.begin() + ptrdiff_t(at), std::move(*label));
      s.history.drop_unchanged_snapshot();
      s.selected_shape = at;
    } else if (!blank) {
      // A text that never rendered has no label to put in the edited one's place: the edited
      // label goes back as it was rather than being deleted.
      if (const IntRect b = box.edited->bounds(); !b.is_empty()) host_->invalidate(b);
      shapes.insert(shapes.begin() + ptrdiff_t(at), std::move(*box.edited));
      s.history.drop_unchanged_snapshot();
    }
    // A text edited down to nothing is deleted; the snapshot of the edit is its undo step.
  }
  s.shape_layer.reset();
  invalidate_chrome();
}

void Editor::cancel_text() {
  if (!session || !session->text_box) return;
  EditorSession& s = *session;
  TextBox box = std::move(*s.text_box);
  s.text_box.reset();
  host_->enable_input_method(false);
  host_->kill_timer(kCaretTimer);
  if (const IntRect shown = rect_union(bounds_of(box.shape), box.caret_rect); !shown.is_empty()) {
    host_->invalidate(shown);
  }
  if (box.edited) {
    if (const IntRect b = box.edited->bounds(); !b.is_empty()) host_->invalidate(b);
    ShapeList& shapes = s.history.shapes;
    const uint64_t at = std::min<uint64_t>(box.edited_index, shapes.size());
    shapes.insert(shapes.begin() + ptrdiff_t(at), std::move(*box.edited));
    s.history.drop_unchanged_snapshot();
    s.shape_layer.reset();
  }
  s.composite_dirty = true;
  invalidate_chrome();
}

void Editor::insert_text(std::string_view text) {
  TextBox& box = *session->text_box;
  box.text.insert(std::size_t(box.caret), text);
  box.caret += text.size();
  layout_text_box();
}

bool Editor::text_box_key(uint32_t key, bool ctrl, bool shift) {
  TextBox& box = *session->text_box;
  const std::string_view text = box.text;
  const auto move_caret = [&](std::size_t to) {
    box.caret = to;
    layout_text_box();
  };
  switch (key) {
    case kKeyReturn:
      if (!shift) commit_text();  // with Shift its character inserts the line break
      return false;
    case kKeyHome:
      move_caret(line_start(text, box.caret));
      return false;
    case kKeyEnd:
      move_caret(line_end(text, box.caret));
      return false;
    case kKeyLeft:
      move_caret(previous_boundary(text, box.caret));
      return false;
    case kKeyRight:
      move_caret(next_boundary(text, box.caret));
      return false;
    case kKeyDelete:
      if (box.caret < text.size()) {
        box.text.erase(box.caret, next_boundary(text, box.caret) - box.caret);
        layout_text_box();
      }
      return false;
    case kKeyEscape:
      cancel_text();
      return false;
    default:
      break;
  }
  if (!ctrl) return false;
  switch (key) {
    case 'V':
      if (auto clipboard = host_->clipboard_text(); clipboard && !clipboard->empty()) {
        insert_text(pasted(*clipboard));
      }
      return false;
    case 'Z':
      cancel_text();
      return false;
    case 'C':
    case 'S':
      // The text goes into the picture that is copied or saved.
      commit_text();
      return true;
    default:
      return false;
  }
}

void Editor::character(uint32_t unit) {
  if (!session || !session->text_box) return;
  // A surrogate half is no character: what lies beyond the Basic Multilingual Plane cannot be
  // typed.
  if (unit > 0x10FFFF || (unit >= 0xD800 && unit <= 0xDFFF)) return;
  const char32_t c = char32_t(unit);
  TextBox& box = *session->text_box;
  if (c == 8) {
    if (box.caret == 0) return;
    const std::size_t from = previous_boundary(box.text, box.caret);
    box.text.erase(from, box.caret - from);
    box.caret = from;
    layout_text_box();
    return;
  }
  if (c == '\r') {
    if (host_->key_down(kKeyShift)) insert_text("\n");
    return;
  }
  if (is_control(c)) return;
  std::string typed;
  append_utf8(typed, c);
  insert_text(typed);
}

}  // namespace tessivo
