#include "tray/menu.h"

#include "text/text.h"

namespace tessivo {

std::vector<TrayMenuItem> tray_menu_items(std::string_view hotkey_text,
                                          std::optional<std::string_view> update_text) {
  std::string first(translate("Take a screenshot"));
  first.append("\t").append(hotkey_text).append("\u200E");
  std::vector<TrayMenuItem> items;
  items.push_back({1, std::move(first), false});
  items.push_back({2, std::string(translate("Settings")), false});
  items.push_back({4, std::string(translate("How to use")), false});
  if (update_text) items.push_back({5, std::string(*update_text), false});
  items.push_back({0, {}, true});
  items.push_back({6, std::string(translate("Support Tessivo")), false});
  items.push_back({3, std::string(translate("Exit")), false});
  return items;
}

TrayMenuCommand tray_menu_command(std::uint32_t id) {
  switch (id) {
    case 1:
      return TrayMenuCommand::Screenshot;
    case 2:
      return TrayMenuCommand::Settings;
    case 3:
      return TrayMenuCommand::Exit;
    case 4:
      return TrayMenuCommand::Guide;
    case 5:
      return TrayMenuCommand::Update;
    case 6:
      return TrayMenuCommand::Support;
    default:
      return TrayMenuCommand::None;
  }
}

}  // namespace tessivo
