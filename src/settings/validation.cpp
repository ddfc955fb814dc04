#include "settings/validation.h"

#include <vector>

#include "annotation/tool.h"
#include "base/white_space.h"
#include "color/color.h"
#include "settings/validation_texts.h"
#include "text/fill.h"

namespace tessivo {
namespace {

namespace vt = validation_text;

bool blank(std::string_view text) { return trim_white_space(text).empty(); }

std::string message(std::string_view english_text) { return std::string(translate(english_text)); }

std::optional<std::string> check_colors(const std::vector<std::string>& colors) {
  if (colors.empty()) return message(vt::NO_COLORS);
  for (const std::string& color : colors) {
    if (!parse_color(color)) return fill(translate(vt::BAD_COLOR), {{"{bad}", color}});
  }
  return std::nullopt;
}

bool align_fits(Place place) {
  const bool row = place.side == Side::bottom || place.side == Side::top;
  return row ? place.align == Align::left || place.align == Align::right
             : place.align == Align::top || place.align == Align::bottom;
}

std::optional<std::string> check_place(std::string_view name, Place place) {
  if (align_fits(place)) return std::nullopt;
  return fill(translate(vt::BAD_ALIGN), {{"{name}", name},
                                         {"{side}", translate(vt::side_text(place.side))},
                                         {"{ends}", translate(vt::ends_text(place.side))}});
}

struct TakenKey {
  char key;
  std::string owner;
};

std::vector<TakenKey> tool_keys() {
  std::vector<TakenKey> taken;
  for (std::size_t i = 0; i < kToolCount; ++i) {
    const auto tool = static_cast<Tool>(i);
    taken.push_back(
        {tool_letter(tool), fill(translate(vt::TOOL_OWNER), {{"{}", tool_name(tool)}})});
  }
  return taken;
}

bool is_ascii_letter_or_digit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::optional<std::string> check_key(const QueryButton& button, std::vector<TakenKey>& taken) {
  const std::string& key = *button.key;
  if (key.size() != 1 || !is_ascii_letter_or_digit(key[0])) {
    return fill(translate(vt::BAD_KEY), {{"{}", button.name}});
  }
  const char letter = upper(key[0]);
  for (const TakenKey& entry : taken) {
    if (entry.key == letter) {
      const std::string shown(1, letter);
      return fill(translate(vt::KEY_TAKEN),
                  {{"{name}", button.name}, {"{key}", shown}, {"{owner}", entry.owner}});
    }
  }
  taken.push_back({letter, fill(translate(vt::BUTTON_OWNER), {{"{}", button.name}})});
  return std::nullopt;
}

std::optional<std::string> check_buttons(const std::vector<QueryButton>& buttons) {
  std::vector<TakenKey> taken = tool_keys();
  for (const QueryButton& button : buttons) {
    if (blank(button.name)) return message(vt::BUTTON_WITHOUT_NAME);
    if (button.mode != Mode::images && blank(button.prompt)) {
      return fill(translate(vt::BUTTON_WITHOUT_PROMPT), {{"{}", button.name}});
    }
    if (button.key) {
      if (auto problem = check_key(button, taken)) return problem;
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> validate_settings(const Settings& settings) {
  if (blank(settings.hotkey)) return message(vt::HOTKEY_NOT_SET);
  if (auto problem = check_colors(settings.colors)) return problem;
  // Written so that a width that is not a number fails too.
  if (!(settings.width >= 1 && settings.width <= 50)) return message(vt::BAD_WIDTH);
  if (auto problem = check_place("tools", settings.panels.tools)) return problem;
  if (auto problem = check_place("queries", settings.panels.queries)) return problem;
  return check_buttons(settings.buttons);
}

}  // namespace tessivo
