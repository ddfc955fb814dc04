// The settings page's own "save" messages, recorded by its tests in
// tests/pages/fixtures/settings-saves.json after a few edits: each is read and put in force
// by the protocol, and what is in force afterwards is what the page sent; a recorded hotkey
// is one the program can register.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "../support/test_support.h"
#include "hotkey/hotkey.h"
#include "page_fakes.h"
#include "settings/page_json.h"

namespace tessivo {
namespace {

using nlohmann::json;

TEST(PageSaves, EachSaveOfThePageIsPutInForce) {
  const json saves =
      json::parse(test::read_file(test::source_path("tests/pages/fixtures/settings-saves.json")));
  ASSERT_TRUE(saves.is_array());
  ASSERT_GE(saves.size(), 15u);
  for (const auto& save : saves) {
    const std::string edit = save.at("edit").get<std::string>();
    const json& message = save.at("message");
    test::FakePage page;
    on_settings_message(page, message.dump());
    const std::vector<json> saved = {json{{"type", "saved"}}};
    EXPECT_EQ(page.posted, saved) << edit;
    EXPECT_EQ(settings_to_json(*page.settings), message.at("settings")) << edit;
    const std::string hotkey = message.at("settings").at("hotkey").get<std::string>();
    EXPECT_TRUE(parse_hotkey(hotkey).has_value()) << edit << ": " << hotkey;
  }
}

}  // namespace
}  // namespace tessivo
