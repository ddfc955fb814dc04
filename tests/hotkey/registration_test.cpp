#include "hotkey/registration.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace tessivo {
namespace {

namespace mod = hotkey_modifier;
constexpr std::uint32_t ctrl = mod::no_repeat | mod::control;
constexpr std::uint16_t us = 192;      // VK_OEM_3
constexpr std::uint16_t german = 220;  // VK_OEM_5
constexpr std::uint16_t other = 222;   // VK_OEM_7

const Hotkey ctrl_tilde{true, '~', ctrl};
const Hotkey ctrl_s{false, 'S', ctrl};

struct FakeLayouts : KeyboardLayouts {
  std::uint16_t foreground = us;
  std::vector<std::uint16_t> installed{us};
  std::uint16_t foreground_key() override { return foreground; }
  std::vector<std::uint16_t> installed_keys() override { return installed; }
};

// A window whose registrations behave as the system's: a combination is held once, by this
// window or by another program, and an id registered twice keeps both.
struct FakeWindow : HotkeyWindow {
  using Combo = std::pair<std::uint32_t, std::uint16_t>;
  std::set<Combo> held_elsewhere;
  std::multimap<int, Combo> registered;
  bool timer = false;
  std::vector<std::string> log;

  bool held(Combo combo) const {
    if (held_elsewhere.contains(combo)) return true;
    for (const auto& [id, c] : registered) {
      if (c == combo) return true;
    }
    return false;
  }
  bool register_key(int id, std::uint32_t modifiers, std::uint16_t vk) override {
    const bool ok = !held({modifiers, vk});
    if (ok) registered.emplace(id, Combo{modifiers, vk});
    log.push_back("register " + std::to_string(id) + " " + std::to_string(vk) +
                  (ok ? "" : " refused"));
    return ok;
  }
  void unregister_key(int id) override {
    registered.erase(id);
    log.push_back("unregister " + std::to_string(id));
  }
  void set_layout_timer(bool running) override {
    EXPECT_NE(running, timer) << "the timer was already " << (timer ? "on" : "off");
    timer = running;
    log.push_back(running ? "timer on" : "timer off");
  }
  // The virtual keys registered under an id.
  std::vector<std::uint16_t> keys(int id) const {
    std::vector<std::uint16_t> out;
    for (auto [it, end] = registered.equal_range(id); it != end; ++it)
      out.push_back(it->second.second);
    return out;
  }
  std::vector<std::string> take_log() { return std::exchange(log, {}); }
};

using Log = std::vector<std::string>;

class Registration : public testing::Test {
 protected:
  RegisteredHotkey state() {
    auto borrow = cell.borrow();
    EXPECT_TRUE(borrow.has_value());
    return borrow ? **borrow : RegisteredHotkey{};
  }
  void follow() { follow_keyboard_layout(cell, window, layouts); }

  RegisteredHotkeyCell cell;
  FakeWindow window;
  FakeLayouts layouts;
};

TEST(LayoutKey, FromTheTwoLookups) {
  EXPECT_EQ(layout_key(german, '^' | 0x80000000u), german);  // a dead key types a character
  EXPECT_EQ(layout_key(us, '`'), us);
  EXPECT_EQ(layout_key(german, 0), us);  // no character: VK_OEM_3
  EXPECT_EQ(layout_key(0, '`'), us);
}

TEST(LayoutKey, Disagreement) {
  const std::pair<std::vector<std::uint16_t>, bool> cases[] = {
      {{}, false},          {{german}, false},        {{us, us, us}, false},
      {{us, german}, true}, {{us, us, german}, true}, {{german, us, german}, true},
  };
  for (const auto& [keys, disagree] : cases) EXPECT_EQ(layout_keys_disagree(keys), disagree);
}

TEST_F(Registration, OrdinaryKeyIgnoresTheLayouts) {
  layouts.foreground = german;
  layouts.installed = {us, german};
  ASSERT_TRUE(register_hotkey(cell, window, layouts, ctrl_s));
  EXPECT_EQ(window.take_log(), (Log{"register 1 83"}));
  EXPECT_EQ(state().vk, 'S');
  EXPECT_FALSE(state().layout_timer);
  layouts.foreground = other;
  follow();
  EXPECT_EQ(window.take_log(), Log{});
}

TEST_F(Registration, KeyLeftOf1FollowsTheForegroundLayout) {
  layouts.foreground = german;
  ASSERT_TRUE(register_hotkey(cell, window, layouts, ctrl_tilde));
  EXPECT_EQ(window.take_log(), (Log{"register 1 220"}));
  EXPECT_EQ(state().vk, german);
  EXPECT_EQ(state().hotkey, ctrl_tilde);

  follow();  // the same layout: nothing to do
  EXPECT_EQ(window.take_log(), Log{});

  layouts.foreground = us;
  follow();
  EXPECT_EQ(window.take_log(), (Log{"unregister 1", "register 1 192"}));
  EXPECT_EQ(window.keys(1), std::vector<std::uint16_t>{us});
  EXPECT_EQ(state().vk, us);

  layouts.foreground = german;
  follow();
  EXPECT_EQ(window.keys(1), std::vector<std::uint16_t>{german});
}

TEST_F(Registration, RefusedLayoutKeepsThePreviousKeyUntilTheLayoutChanges) {
  ASSERT_TRUE(register_hotkey(cell, window, layouts, ctrl_tilde));
  window.take_log();
  window.held_elsewhere = {{ctrl, german}};

  layouts.foreground = german;
  follow();
  EXPECT_EQ(window.take_log(), (Log{"unregister 1", "register 1 220 refused", "register 1 192"}));
  EXPECT_EQ(window.keys(1), std::vector<std::uint16_t>{us});
  EXPECT_TRUE(state().failed);
  EXPECT_EQ(state().failed_vk, german);
  EXPECT_EQ(state().vk, us);

  follow();  // the refused layout is not tried at every tick
  EXPECT_EQ(window.take_log(), Log{});

  layouts.foreground = other;  // a change to another layout is tried
  follow();
  EXPECT_EQ(window.take_log(), (Log{"unregister 1", "register 1 222"}));
  EXPECT_FALSE(state().failed);
  EXPECT_EQ(state().vk, other);
}

TEST_F(Registration, RefusedLayoutIsTriedAgainWhenItReturns) {
  ASSERT_TRUE(register_hotkey(cell, window, layouts, ctrl_tilde));
  window.held_elsewhere = {{ctrl, german}};
  layouts.foreground = german;
  follow();
  ASSERT_TRUE(state().failed);

  // Back to the registered layout; meanwhile the other program lets the keys go.
  layouts.foreground = us;
  follow();
  window.held_elsewhere.clear();
  window.take_log();
  EXPECT_FALSE(state().failed);

  layouts.foreground = german;
  follow();
  EXPECT_EQ(window.take_log(), (Log{"unregister 1", "register 1 220"}));
  EXPECT_EQ(window.keys(1), std::vector<std::uint16_t>{german});
}

TEST_F(Registration, LayoutTimerRunsWhileTheInstalledLayoutsDisagree) {
  ASSERT_TRUE(register_hotkey(cell, window, layouts, ctrl_tilde));
  EXPECT_FALSE(window.timer);  // one layout never disagrees

  layouts.installed = {us, german};
  follow();
  EXPECT_TRUE(window.timer);
  EXPECT_TRUE(state().layout_timer);
  follow();  // set once, not at every check
  EXPECT_EQ(window.take_log(), (Log{"register 1 192", "timer on"}));

  layouts.installed = {us, us};
  follow();
  EXPECT_FALSE(window.timer);
  EXPECT_FALSE(state().layout_timer);

  layouts.installed = {german, us};
  follow();
  EXPECT_TRUE(window.timer);
  EXPECT_TRUE(unregister_hotkey(cell, window));
  EXPECT_FALSE(window.timer);
  EXPECT_TRUE(window.registered.empty());
  EXPECT_FALSE(cell.has_value());
  EXPECT_FALSE(unregister_hotkey(cell, window));
}

TEST_F(Registration, NewHotkeyReplacesTheOldOne) {
  layouts.installed = {us, german};
  ASSERT_TRUE(register_hotkey(cell, window, layouts, ctrl_tilde));
  window.take_log();
  ASSERT_TRUE(register_hotkey(cell, window, layouts, ctrl_s));
  EXPECT_EQ(window.take_log(), (Log{"unregister 1", "timer off", "register 1 83"}));
  EXPECT_EQ(window.keys(1), std::vector<std::uint16_t>{'S'});
  EXPECT_EQ(state().hotkey, ctrl_s);
}

TEST_F(Registration, RefusedHotkeyLeavesNothingRegistered) {
  ASSERT_TRUE(register_hotkey(cell, window, layouts, ctrl_s));
  window.held_elsewhere = {{ctrl, us}};
  EXPECT_FALSE(register_hotkey(cell, window, layouts, ctrl_tilde));
  EXPECT_TRUE(window.registered.empty());
  EXPECT_FALSE(cell.has_value());
  follow();  // nothing registered, nothing to follow
  EXPECT_EQ(window.take_log(), (Log{"register 1 83", "unregister 1", "register 1 192 refused"}));
}

TEST_F(Registration, RegistrationWaitsForABorrowedCell) {
  ASSERT_TRUE(register_hotkey(cell, window, layouts, ctrl_s));
  auto borrow = cell.borrow();
  ASSERT_TRUE(borrow.has_value());
  EXPECT_FALSE(register_hotkey(cell, window, layouts, ctrl_tilde));
  EXPECT_EQ(window.keys(1), std::vector<std::uint16_t>{'S'});  // the held registration stays
}

TEST_F(Registration, TestHotkey) {
  EXPECT_TRUE(test_hotkey(window, layouts, ctrl_s));
  EXPECT_EQ(window.take_log(), (Log{"register 2 83", "unregister 2"}));
  EXPECT_TRUE(window.registered.empty());

  layouts.foreground = german;
  EXPECT_TRUE(test_hotkey(window, layouts, ctrl_tilde));  // at the foreground layout's key
  EXPECT_EQ(window.take_log(), (Log{"register 2 220", "unregister 2"}));

  window.held_elsewhere = {{ctrl, 'S'}};
  EXPECT_FALSE(test_hotkey(window, layouts, ctrl_s));
  window.held_elsewhere.clear();

  ASSERT_TRUE(register_hotkey(cell, window, layouts, ctrl_s));
  EXPECT_FALSE(test_hotkey(window, layouts, ctrl_s));  // the program's own hotkey is taken too
  EXPECT_EQ(window.keys(1), std::vector<std::uint16_t>{'S'});
  EXPECT_TRUE(window.keys(2).empty());
}

constexpr HotkeyHolder page = HotkeyHolder::SettingsPage;
constexpr HotkeyHolder keys = HotkeyHolder::KeysWindow;

TEST_F(Registration, SuspensionTakesTheHotkeyAwayAndResumingPutsTheOneInForceBack) {
  layouts.installed = {us, german};
  ASSERT_TRUE(register_hotkey(cell, window, layouts, ctrl_tilde));
  window.take_log();

  set_hotkey_suspended(cell, window, layouts, page, true);
  EXPECT_EQ(window.take_log(), (Log{"unregister 1", "timer off"}));
  EXPECT_FALSE(cell.has_value());
  layouts.foreground = german;
  follow();  // a suspended hotkey does not follow the layout
  set_hotkey_suspended(cell, window, layouts, page, true);  // again: nothing to do
  EXPECT_EQ(window.take_log(), Log{});

  // It comes back at the foreground layout's key.
  set_hotkey_suspended(cell, window, layouts, page, false);
  EXPECT_EQ(window.take_log(), (Log{"register 1 220", "timer on"}));
  EXPECT_EQ(state().hotkey, ctrl_tilde);

  set_hotkey_suspended(cell, window, layouts, page, false);  // resumed twice: nothing to do
  EXPECT_EQ(window.take_log(), Log{});
  EXPECT_EQ(window.keys(1), std::vector<std::uint16_t>{german});
}

TEST_F(Registration, TwoHoldersInterleaved) {
  ASSERT_TRUE(register_hotkey(cell, window, layouts, ctrl_s));
  window.take_log();
  struct Step {
    HotkeyHolder holder;
    bool suspend;
    bool registered_after;
  };
  const Step steps[] = {
      {keys, true, false},  {page, true, false}, {keys, false, false},  // the page still holds
      {keys, false, false},                                             // not held: nothing
      {page, false, true},  {page, false, true},                        // released twice
      {page, true, false},  {keys, true, false}, {page, false, false}, {keys, false, true},
  };
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    const Step& step = steps[i];
    set_hotkey_suspended(cell, window, layouts, step.holder, step.suspend);
    EXPECT_EQ(cell.has_value(), step.registered_after) << "step " << i;
    EXPECT_EQ(window.keys(1).size(), step.registered_after ? 1u : 0u) << "step " << i;
  }
  // Every hold taken and released registered and unregistered it once.
  EXPECT_EQ(window.take_log(),
            (Log{"unregister 1", "register 1 83", "unregister 1", "register 1 83"}));
}

TEST_F(Registration, AHotkeyPutInForceWhileHeldIsTestedAndRegisteredAtTheEnd) {
  ASSERT_TRUE(register_hotkey(cell, window, layouts, ctrl_s));
  set_hotkey_suspended(cell, window, layouts, page, true);
  window.take_log();

  // A save while held: only tested, so the answer is true, and kept.
  EXPECT_TRUE(register_hotkey(cell, window, layouts, ctrl_tilde));
  EXPECT_EQ(window.take_log(), (Log{"register 2 192", "unregister 2"}));
  EXPECT_TRUE(window.registered.empty());
  EXPECT_FALSE(cell.has_value());

  // A combination another program holds is refused as it would be without the hold; the
  // caller then puts the old one back, which is kept in its place.
  window.held_elsewhere = {{ctrl, 'Q'}};
  EXPECT_FALSE(register_hotkey(cell, window, layouts, Hotkey{false, 'Q', ctrl}));
  EXPECT_TRUE(register_hotkey(cell, window, layouts, ctrl_s));
  window.take_log();

  set_hotkey_suspended(cell, window, layouts, keys, true);
  set_hotkey_suspended(cell, window, layouts, page, false);
  EXPECT_EQ(window.take_log(), Log{});
  EXPECT_TRUE(register_hotkey(cell, window, layouts, ctrl_tilde));  // finish_keys' choice
  set_hotkey_suspended(cell, window, layouts, keys, false);
  EXPECT_EQ(window.take_log(), (Log{"register 2 192", "unregister 2", "register 1 192"}));
  EXPECT_EQ(state().hotkey, ctrl_tilde);
}

TEST_F(Registration, ResumingWithoutAHotkeyInForceRegistersNothing) {
  ASSERT_TRUE(register_hotkey(cell, window, layouts, ctrl_s));
  set_hotkey_suspended(cell, window, layouts, page, true);
  EXPECT_TRUE(unregister_hotkey(cell, window));  // the hotkey kept goes
  EXPECT_FALSE(unregister_hotkey(cell, window));
  set_hotkey_suspended(cell, window, layouts, page, false);
  EXPECT_TRUE(window.registered.empty());
  EXPECT_FALSE(cell.has_value());

  ASSERT_TRUE(register_hotkey(cell, window, layouts, ctrl_s));
  set_hotkey_suspended(cell, window, layouts, page, true);
  window.held_elsewhere = {{ctrl, 'S'}};  // taken meanwhile: not reported, nothing registered
  set_hotkey_suspended(cell, window, layouts, page, false);
  EXPECT_TRUE(window.registered.empty());
  EXPECT_FALSE(cell.has_value());

  // Held while nothing was registered: nothing comes back.
  window.held_elsewhere.clear();
  set_hotkey_suspended(cell, window, layouts, keys, true);
  set_hotkey_suspended(cell, window, layouts, keys, false);
  EXPECT_TRUE(window.registered.empty());
}

}  // namespace
}  // namespace tessivo
