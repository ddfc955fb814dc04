#include "settings/settings.h"

#include <algorithm>

namespace tessivo {
namespace {

constexpr std::array<std::string_view, 4> MODE_NAMES = {"ai", "chat", "answer", "images"};
constexpr std::array<std::string_view, 4> ICON_NAMES = {"google", "translate", "images",
                                                        "question"};
constexpr std::array<std::string_view, 4> SIDE_NAMES = {"bottom", "top", "left", "right"};
constexpr std::array<std::string_view, 4> ALIGN_NAMES = {"left", "right", "top", "bottom"};
constexpr std::array<std::string_view, 2> PANEL_NAMES = {"tools", "queries"};

constexpr std::string_view SAVE_NAME = english("Screenshot {date} {time}");

struct DefaultButton {
  std::string_view name;
  std::string_view prompt;
  char key;
  Mode mode;
  Icon icon;
};

constexpr std::array<DefaultButton, 3> DEFAULT_BUTTONS = {{
    {english("Ask Google"), english("Who or what is in the picture? Explain."), 'G', Mode::chat,
     Icon::google},
    {english("Translate"),
     english("Translate the text in the picture into English. Answer with the translation only."),
     'T', Mode::answer, Icon::translate},
    {english("Search by image in Google"), "", 'I', Mode::images, Icon::images},
}};

std::string translated(Language language, std::string_view text) {
  return text.empty() ? std::string() : std::string(translate(language, text));
}

}  // namespace

template <>
std::span<const std::string_view> enum_names<Mode>() {
  return MODE_NAMES;
}
template <>
std::span<const std::string_view> enum_names<Icon>() {
  return ICON_NAMES;
}
template <>
std::span<const std::string_view> enum_names<Side>() {
  return SIDE_NAMES;
}
template <>
std::span<const std::string_view> enum_names<Align>() {
  return ALIGN_NAMES;
}
template <>
std::span<const std::string_view> enum_names<Panel>() {
  return PANEL_NAMES;
}

bool Save::equals(const Save& a, const Save& b) {
  return a.ask == b.ask && a.copy == b.copy && a.folder == b.folder && a.name == b.name;
}

QueryButton QueryButton::make(std::string_view name, std::string_view prompt, char key, Mode mode,
                              Icon icon) {
  return QueryButton{std::string(name), mode, std::string(prompt), std::string(1, key), icon};
}

bool query_buttons_equal(std::span<const QueryButton> a, std::span<const QueryButton> b) {
  return std::ranges::equal(a, b);
}

std::vector<std::string> default_colors() {
  return {"#E53935", "#FB8C00", "#FDD835", "#43A047", "#1E88E5", "#8E24AA", "#212121", "#FFFFFF"};
}

Settings Settings::default_for(Language language) {
  Settings s;
  s.hotkey = "PrintScreen";
  s.colors = default_colors();
  s.save.name = translated(language, SAVE_NAME);
  for (const DefaultButton& b : DEFAULT_BUTTONS) {
    s.buttons.push_back(QueryButton::make(translated(language, b.name),
                                          translated(language, b.prompt), b.key, b.mode, b.icon));
  }
  return s;
}

Settings Settings::relocalize(Settings settings, Language from, Language to) {
  const Settings old_defaults = default_for(from);
  const Settings new_defaults = default_for(to);
  const auto& old_buttons = old_defaults.buttons;
  for (QueryButton& button : settings.buttons) {
    for (std::size_t i = 0; i < old_buttons.size(); ++i) {
      if (old_buttons[i].name == button.name) {
        button.name = new_defaults.buttons[i].name;
        break;
      }
    }
    // Empty prompts never match, so they stay empty.
    for (std::size_t j = 0; j < old_buttons.size(); ++j) {
      if (!old_buttons[j].prompt.empty() && old_buttons[j].prompt == button.prompt) {
        button.prompt = new_defaults.buttons[j].prompt;
        break;
      }
    }
  }
  if (settings.save.name == old_defaults.save.name) settings.save.name = new_defaults.save.name;
  return settings;
}

Settings Settings::adopt_language(Settings settings, Language new_language, Language previous) {
  if (new_language == previous || settings.language) return settings;
  settings.language = new_language;
  return relocalize(std::move(settings), previous, new_language);
}

}  // namespace tessivo
