#include "tray/menu.h"

#include <gtest/gtest.h>

namespace tessivo {
namespace {

TEST(TrayMenu, ItemsInOrderWithTheHotkeyAfterATab) {
  const auto items = tray_menu_items("Ctrl+Shift+S", std::nullopt);
  ASSERT_EQ(items.size(), 6u);
  EXPECT_EQ(items[0].id, 1u);
  EXPECT_EQ(items[0].text, "Take a screenshot\tCtrl+Shift+S\u200E");
  EXPECT_EQ(items[1].text, "Settings");
  EXPECT_EQ(items[2].id, 4u);
  EXPECT_EQ(items[2].text, "How to use");
  EXPECT_TRUE(items[3].separator);
  EXPECT_EQ(items[4].id, 6u);
  EXPECT_EQ(items[4].text, "Support Tessivo");
  EXPECT_EQ(items[5].id, 3u);
  EXPECT_EQ(items[5].text, "Exit");
}

TEST(TrayMenu, UpdateItemOnlyWithAnUpdateTextAndBeforeTheSeparator) {
  const auto items = tray_menu_items("PrintScreen", std::string_view("Install version 2.0"));
  ASSERT_EQ(items.size(), 7u);
  EXPECT_EQ(items[3].id, 5u);
  EXPECT_EQ(items[3].text, "Install version 2.0");
  EXPECT_TRUE(items[4].separator);
  EXPECT_EQ(items[5].text, "Support Tessivo");
}

TEST(TrayMenu, IdsMapToCommands) {
  const std::pair<std::uint32_t, TrayMenuCommand> cases[] = {
      {0, TrayMenuCommand::None},         {1, TrayMenuCommand::Screenshot},
      {2, TrayMenuCommand::Settings},     {3, TrayMenuCommand::Exit},
      {4, TrayMenuCommand::Guide},        {5, TrayMenuCommand::Update},
      {6, TrayMenuCommand::Support},      {7, TrayMenuCommand::None},
      {0xFFFFFFFF, TrayMenuCommand::None}};
  for (const auto& [id, command] : cases) EXPECT_EQ(tray_menu_command(id), command) << id;
}

}  // namespace
}  // namespace tessivo
