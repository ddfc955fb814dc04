#include "editor/tooltips.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "base/utf.h"
#include "text/fill.h"
#include "text/text.h"

namespace tessivo {
namespace {

using Kind = PanelItem::Kind;

std::string joined(std::string_view name, std::string_view key) {
  return fill("{} \xC2\xB7 {}", {{"{}", name}, {"{}", key}});
}

std::string mask_tooltip(std::optional<float> download_fraction) {
  if (!download_fraction) return std::string(translate("Mask private data \xC2\xB7 Ctrl+M"));
  return fill(translate("Mask private data \xC2\xB7 Ctrl+M \xC2\xB7 names and addresses once the "
                        "model is downloaded, {}%"),
              {{"{}", model_progress_percent(*download_fraction)}});
}

}  // namespace

std::string model_progress_percent(float fraction) {
  if (std::isnan(fraction)) return "0";
  const double percent = std::floor(double(fraction) * 100);
  return std::to_string(int(std::clamp(percent, 0.0, 99.0)));
}

std::optional<std::string> button_key_label(const QueryButton& button) {
  if (!button.key || button.key->empty()) return std::nullopt;
  size_t pos = 0;
  char32_t c = next_code_point(*button.key, pos);
  if (c >= U'a' && c <= U'z') c -= U'a' - U'A';
  std::string label;
  append_utf8(label, c);
  return label;
}

Icon query_button_icon(const QueryButton& button) {
  if (button.icon) return *button.icon;
  return button.mode == Mode::images ? Icon::images : Icon::google;
}

std::string tooltip_text(const Settings& settings, PanelItem item,
                         std::optional<float> download_fraction) {
  switch (item.kind) {
    case Kind::Tool:
      return joined(tool_name(item.tool), std::string(1, tool_letter(item.tool)));
    case Kind::Palette:
      return std::string(translate("Colour \xC2\xB7 the width with the mouse wheel"));
    case Kind::Mask:
      return mask_tooltip(download_fraction);
    case Kind::Undo:
      return std::string(translate("Undo \xC2\xB7 Ctrl+Z"));
    case Kind::Copy:
      return std::string(translate("Copy \xC2\xB7 Ctrl+C"));
    case Kind::CopyText:
      return std::string(translate("Copy the text \xC2\xB7 Ctrl+Shift+C"));
    case Kind::Save:
      return std::string(settings.save.ask
                             ? translate("Save \xC2\xB7 Ctrl+S")
                             : translate("Save \xC2\xB7 Ctrl+S \xC2\xB7 choose where \xC2\xB7 "
                                         "Ctrl+Shift+S"));
    case Kind::Record:
      return std::string(translate("Record a video or a GIF \xC2\xB7 Ctrl+R"));
    case Kind::Query: {
      if (item.button >= settings.buttons.size()) return {};
      const QueryButton& button = settings.buttons[item.button];
      const auto key = button_key_label(button);
      return key ? joined(button.name, *key) : button.name;
    }
    case Kind::Close:
      return std::string(translate("Close \xC2\xB7 Esc"));
    case Kind::Microphone:
    case Kind::Pause:
    case Kind::Resume:
    case Kind::Stop:
    case Kind::None:
      return {};
  }
  return {};
}

}  // namespace tessivo
