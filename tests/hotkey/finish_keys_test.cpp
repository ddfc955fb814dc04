#include "hotkey/finish_keys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace tessivo {
namespace {

using nlohmann::json;
using Log = std::vector<std::string>;

struct FakeLayouts : KeyboardLayouts {
  std::uint16_t foreground_key() override { return 192; }
  std::vector<std::uint16_t> installed_keys() override { return {192}; }
};

struct FakeWindow : HotkeyWindow {
  std::vector<std::uint16_t> taken;  // keys held by other programs, any modifiers
  std::map<int, std::uint16_t> registered;
  Log* log = nullptr;
  bool register_key(int id, std::uint32_t, std::uint16_t vk) override {
    const bool ok = std::find(taken.begin(), taken.end(), vk) == taken.end();
    if (ok) registered[id] = vk;
    log->push_back("register " + std::to_string(vk) + (ok ? "" : " refused"));
    return ok;
  }
  void unregister_key(int id) override {
    registered.erase(id);
    log->push_back("unregister");
  }
  void set_layout_timer(bool) override {}
};

struct FakeHost : KeysPageHost {
  std::shared_ptr<const Settings> settings;
  std::optional<std::string> apply_refusal;
  std::optional<std::string> file_mistake;
  bool has_window = true;
  FakeWindow window;
  std::optional<Settings> applied;
  std::optional<std::optional<Hotkey>> hotkey_in_force;  // outer: set at all
  Log log;

  explicit FakeHost(std::string hotkey) {
    Settings s = Settings::default_for(0);
    s.hotkey = std::move(hotkey);
    settings = std::make_shared<const Settings>(std::move(s));
    window.log = &log;
  }
  std::shared_ptr<const Settings> settings_in_force() override { return settings; }
  std::optional<std::string> apply_settings(Settings s) override {
    log.push_back("apply " + s.hotkey);
    applied = s;
    if (apply_refusal) return apply_refusal;
    settings = std::make_shared<const Settings>(std::move(s));
    return std::nullopt;
  }
  std::optional<std::string> settings_file_mistake() override { return file_mistake; }
  void keys_post(const json& message) override { log.push_back("post " + message.dump()); }
  void keys_close() override { log.push_back("close keys"); }
  HotkeyWindow* main_window() override { return has_window ? &window : nullptr; }
  void set_hotkey_in_force(const std::optional<Hotkey>& hotkey) override {
    hotkey_in_force = hotkey;
    log.push_back(hotkey ? "in force " + std::to_string(hotkey->vk) : "in force none");
  }
  void notify_error(std::string_view title, std::string_view text) override {
    log.push_back("error " + std::string(title) + " / " + std::string(text));
  }
  void guide_open() override { log.push_back("guide"); }
};

class FinishKeys : public testing::Test {
 protected:
  void finish(FakeHost& host, const std::optional<std::string>& text) {
    finish_keys(text, cell, layouts, host);
  }
  RegisteredHotkeyCell cell;
  FakeLayouts layouts;
};

TEST_F(FinishKeys, ClosedWithoutAChoiceRegistersTheHotkeyInForceAndOpensTheGuide) {
  FakeHost host("Ctrl+~");
  finish(host, std::nullopt);
  EXPECT_EQ(host.log, (Log{"close keys", "register 192", "in force 126", "guide"}));
  EXPECT_FALSE(host.applied.has_value());
  EXPECT_EQ(host.window.registered.at(1), 192);
}

TEST_F(FinishKeys, TheSameTextIsNotApplied) {
  FakeHost host("PrintScreen");
  finish(host, "PrintScreen");
  EXPECT_EQ(host.log, (Log{"close keys", "register 44", "in force 44", "guide"}));
}

TEST_F(FinishKeys, ANewChoiceIsAppliedAndRegistered) {
  FakeHost host("PrintScreen");
  finish(host, "Ctrl+Shift+S");
  ASSERT_TRUE(host.applied.has_value());
  Settings expected = *FakeHost("Ctrl+Shift+S").settings;
  EXPECT_EQ(*host.applied, expected);  // the settings in force with only the hotkey changed
  EXPECT_EQ(host.log,
            (Log{"apply Ctrl+Shift+S", "close keys", "register 83", "in force 83", "guide"}));
}

TEST_F(FinishKeys, ARefusedChoiceStaysOnThePage) {
  FakeHost host("PrintScreen");
  ASSERT_TRUE(register_hotkey(cell, host.window, layouts, *parse_hotkey("PrintScreen")));
  host.log.clear();
  host.apply_refusal = "Another program has taken Ctrl+S.";
  finish(host, "Ctrl+S");
  EXPECT_EQ(
      host.log,
      (Log{"apply Ctrl+S",
           "post " +
               json({{"type", "problem"}, {"text", "Another program has taken Ctrl+S."}}).dump()}));
  EXPECT_EQ(host.window.registered.at(1), 44);  // untouched
  EXPECT_FALSE(host.hotkey_in_force.has_value());
}

TEST_F(FinishKeys, AFileWithAMistakeIsNotWrittenOverByNewKeys) {
  const std::string mistake = "Line 3: a value is missing after \"=\".";
  const std::string problem = "post " + json({{"type", "problem"}, {"text", mistake}}).dump();
  const struct {
    std::optional<std::string> text;
    Log log;
  } cases[] = {
      {"Ctrl+Shift+S", {problem}},                                             // the window stays
      {"PrintScreen", {"close keys", "register 44", "in force 44", "guide"}},  // nothing to write
      {std::nullopt, {"close keys", "register 44", "in force 44", "guide"}},   // a close
  };
  for (const auto& c : cases) {
    FakeHost host("PrintScreen");
    host.file_mistake = mistake;
    RegisteredHotkeyCell fresh;
    finish_keys(c.text, fresh, layouts, host);
    EXPECT_EQ(host.log, c.log) << c.text.value_or("(closed)");
    EXPECT_FALSE(host.applied.has_value());
  }
}

TEST_F(FinishKeys, HotkeyThatDoesNotWorkIsReported) {
  FakeHost invalid("Ctrl+");
  ASSERT_TRUE(register_hotkey(cell, invalid.window, layouts, *parse_hotkey("PrintScreen")));
  invalid.log.clear();
  finish(invalid, std::nullopt);
  EXPECT_EQ(invalid.log, (Log{"close keys", "unregister", "in force none",
                              "error The hotkey doesn't work / The key “” in “Ctrl+” is unknown. "
                              "A click on the icon takes a screenshot.",
                              "guide"}));
  EXPECT_TRUE(invalid.window.registered.empty());
  EXPECT_FALSE(cell.has_value());

  FakeHost taken("Ctrl+S");
  taken.window.taken = {'S'};
  finish(taken, std::nullopt);
  EXPECT_EQ(taken.log, (Log{"close keys", "register 83 refused", "in force none",
                            "error The hotkey doesn't work / Another program has taken Ctrl+S. "
                            "A click on the icon takes a screenshot.",
                            "guide"}));
}

TEST_F(FinishKeys, WithoutAMainWindowOnlyTheGuideFollows) {
  FakeHost host("PrintScreen");
  host.has_window = false;
  finish(host, std::nullopt);
  EXPECT_EQ(host.log, (Log{"close keys", "guide"}));
}

TEST_F(FinishKeys, ReleasesTheKeysWindowsHoldOnce) {
  FakeHost host("PrintScreen");
  ASSERT_TRUE(register_hotkey(cell, host.window, layouts, *parse_hotkey("PrintScreen")));
  set_hotkey_suspended(cell, host.window, layouts, HotkeyHolder::KeysWindow, true);
  set_hotkey_suspended(cell, host.window, layouts, HotkeyHolder::SettingsPage, true);
  host.log.clear();

  // The settings page still records keys: the choice is tested and waits for it.
  finish(host, "Ctrl+Shift+S");
  EXPECT_EQ(host.log, (Log{"apply Ctrl+Shift+S", "close keys", "register 83", "unregister",
                           "in force 83", "guide"}));
  EXPECT_TRUE(host.window.registered.empty());
  host.log.clear();

  set_hotkey_suspended(cell, host.window, layouts, HotkeyHolder::SettingsPage, false);
  EXPECT_EQ(host.log, (Log{"register 83"}));
  EXPECT_EQ(host.window.registered.at(1), 83);
}

}  // namespace
}  // namespace tessivo
