#include "editor/bubble.h"

#include <algorithm>

#include "base/utf.h"
#include "editor/chrome.h"
#include "editor/session.h"
#include "editor/tooltips.h"
#include "geometry/scale.h"
#include "text/fill.h"
#include "text/text.h"

namespace tessivo {
namespace {

using Kind = PanelItem::Kind;

constexpr size_t kStatusCharacters = 60;

std::string translated(std::string_view english_text) {
  return std::string(translate(english_text));
}

// How to end the listening: the key that started the question, else the mouse button.
std::string let_go_text(const EditorSession& s, const SpokenQuestion& q) {
  if (q.origin_kind == HoldKind::Key && q.button < s.settings->buttons.size()) {
    if (const auto key = button_key_label(s.settings->buttons[q.button])) {
      return fill(translate("let go of {key}"), {{"{key}", *key}});
    }
  }
  return translated("let go of the button");
}

BubbleContent spoken_question_content(const EditorSession& s, const SpokenQuestion& q) {
  BubbleContent c{{}, PanelItem::of_query(q.button)};
  const bool heard = !q.heard.empty();
  const BubbleDot blinking = q.dot_visible ? BubbleDot::Drawn : BubbleDot::Space;
  if (!q.released) {
    if (!q.listening) {
      c.text = translated("Turning the microphone on\xE2\x80\xA6");
      c.dot = blinking;
      c.dot_colour = kWaitingGrey;
      return c;
    }
    c.text = heard ? shorten_status(q)
                   : fill(translate("Speak \xC2\xB7 {} to ask"), {{"{}", let_go_text(s, q)}});
    c.dot = BubbleDot::Drawn;
    c.dot_colour = kListeningRed;
    return c;
  }
  c.text = heard ? fill("{} {}", {{"{}", translate("Asking:")}, {"{}", shorten_status(q)}})
                 : translated("Listening to the end\xE2\x80\xA6");
  if (q.listening) {
    c.dot = heard ? BubbleDot::None : BubbleDot::Drawn;
    c.dot_colour = kListeningRed;
  } else {
    c.dot = blinking;
    c.dot_colour = kWaitingGrey;
  }
  return c;
}

struct Anchor {
  const PanelLayout* panel;
  IntRect button;
};

std::optional<Anchor> find_anchor(const PanelSet& panels, PanelItem item) {
  for (const PanelLayout* panel : {&panels.tools, &panels.queries}) {
    for (const PanelButton& b : panel->items) {
      if (b.item == item) return Anchor{panel, b.rect};
    }
  }
  return std::nullopt;
}

}  // namespace

std::string shorten_status(const SpokenQuestion& question) {
  const std::string& heard = question.heard;
  const size_t count = count_code_points(heard);
  if (count <= kStatusCharacters) return heard;
  size_t pos = 0;
  for (size_t skipped = 0; skipped < count - kStatusCharacters; ++skipped) {
    next_code_point(heard, pos);
  }
  return fill("\xE2\x80\xA6{}", {{"{}", std::string_view(heard).substr(pos)}});
}

std::optional<BubbleContent> bubble_content(const EditorSession& s,
                                            std::optional<float> download_fraction) {
  if (s.busy.kind == Kind::Mask) {
    return BubbleContent{translated("Looking for private data\xE2\x80\xA6"), s.busy};
  }
  if (s.busy.kind == Kind::CopyText) {
    return BubbleContent{translated("Reading the text\xE2\x80\xA6"), s.busy};
  }
  if (s.pending_query) {
    return BubbleContent{translated("Sending to Google\xE2\x80\xA6"),
                         PanelItem::of_query(s.pending_query->button)};
  }
  if (s.spoken_question) return spoken_question_content(s, *s.spoken_question);
  if (s.toast) return BubbleContent{s.toast->text, s.toast->anchor};
  if (s.tooltip_shown && !s.palette_shown && s.hold.kind == HoldKind::None &&
      !s.hover_item.is_none()) {
    std::string text = tooltip_text(*s.settings, s.hover_item, download_fraction);
    if (!text.empty()) return BubbleContent{std::move(text), s.hover_item};
  }
  return std::nullopt;
}

std::optional<Bubble> place_bubble(BubbleContent content, const PanelSet& panels,
                                   EditorSurface& measure, bool right_to_left) {
  const auto anchor = find_anchor(panels, content.anchor);
  if (!anchor) return std::nullopt;
  const PanelLayout& panel = *anchor->panel;
  const float s = panel.scale;
  const int32_t font = scaled(12, s);
  const std::optional<TextSize> size = measure.measure_text(content.text, font);
  if (!size) return std::nullopt;
  const int64_t margin = scaled(8, s);
  const int64_t dot_room =
      content.dot == BubbleDot::None ? 0 : int64_t{scaled(10, s)} + scaled(6, s);
  const int64_t width = int64_t{size->width} + 2 * margin + dot_room;
  const int64_t height = int64_t{size->height} + 2 * int64_t{scaled(3, s)};

  Bubble bubble;
  bubble.box = beside_button(panel, anchor->button, width, height);

  IntRect text_rect = bubble.box;
  if (right_to_left) {
    text_rect.right = saturate_i32(text_rect.right - dot_room);
  } else {
    text_rect.left = saturate_i32(text_rect.left + dot_room);
  }
  bubble.text = ChromeText{std::move(content.text), text_rect, font, kChromeTextColour, false};
  bubble.dot = content.dot;
  bubble.dot_colour = content.dot_colour;
  if (content.dot == BubbleDot::Drawn) {
    bubble.dot_radius = 5 * s;
    bubble.dot_x = right_to_left ? float(bubble.box.right - margin) - bubble.dot_radius
                                 : float(bubble.box.left + margin) + bubble.dot_radius;
    bubble.dot_y = (float(bubble.box.top) + float(bubble.box.bottom)) * 0.5f;
  }
  return bubble;
}

}  // namespace tessivo
