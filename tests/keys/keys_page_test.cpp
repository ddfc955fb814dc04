#include "keys/keys_page.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../text/language_scope.h"
#include "text/page_texts.h"
#include "text/text.h"

namespace tessivo {
namespace {

using nlohmann::json;

TEST(KeysInit, LanguageKeysNamesAndTip) {
  struct Case {
    const char* language;
    std::optional<std::string> label;
    bool right_to_left;
  };
  const Case cases[] = {
      {"en", "~", false},
      {"de", "^", false},
      {"ar", "ذ", true},
      {"fr", std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    test::LanguageScope scope(test::code(c.language));
    const json init = keys_init_message(c.label);
    EXPECT_EQ(init["type"], "init");
    EXPECT_EQ(init["language"], c.language);
    EXPECT_EQ(init["rightToLeft"], c.right_to_left);
    EXPECT_EQ(init["texts"], translation_section("keys"));
    EXPECT_EQ(init["hotkey"], "PrintScreen");
    EXPECT_EQ(init["names"], key_names(c.label));
    EXPECT_EQ(init["names"]["PrintScreen"].is_string(), true);
    if (c.label) {
      EXPECT_EQ(init["tip"], *c.label);
      EXPECT_EQ(init["names"]["~"], *c.label);
    } else {
      EXPECT_TRUE(init["tip"].is_null());
      EXPECT_FALSE(init["names"].contains("~"));
    }
  }
}

TEST(KeysInit, EnglishTextsAreEmpty) {
  test::LanguageScope scope(0);
  EXPECT_EQ(keys_init_message("~")["texts"], json::object());
}

// The system as the table gives it; every question it is asked goes into `asked`.
struct System {
  bool free;
  std::optional<std::uint32_t> snipping_switch;
  std::vector<std::string> asked;

  KeysTrial trial() {
    return {[this](const Hotkey&) {
              asked.push_back("free");
              return free;
            },
            [this] {
              asked.push_back("switch");
              return snipping_switch;
            }};
  }
};

TEST(KeysTried, FreeAndWindowsSwitchAsTheSystemAnswers) {
  struct Case {
    const char* hotkey;
    bool free;
    std::optional<std::uint32_t> snipping_switch;
    bool want_free;
    bool want_snipping;
    std::vector<std::string> asked;
  };
  using V = std::vector<std::string>;
  const Case cases[] = {
      // Another program holds them.
      {"Ctrl+Shift+S", false, 1, false, false, V{"free"}},
      {"Ctrl+Shift+S", true, 1, true, false, V{"free"}},
      // Only Print Screen alone asks for the switch.
      {"Ctrl+PrintScreen", true, 1, true, false, V{"free"}},
      {"Ctrl+PrintScreen", false, 1, false, false, V{"free"}},
      {"PrintScreen", false, 1, false, true, V{"free", "switch"}},
      {"PrintScreen", true, 0, true, false, V{"free", "switch"}},
      {"PrintScreen", true, 7, true, true, V{"free", "switch"}},
      // A switch that cannot be read: Windows holds the key when it is not free.
      {"PrintScreen", false, std::nullopt, false, true, V{"free", "switch"}},
      {"PrintScreen", true, std::nullopt, true, false, V{"free", "switch"}},
      // Keys that do not parse ask nothing.
      {"Ctrl+", true, 1, false, false, V{}},
      {"", true, 1, false, false, V{}},
      {"Ctrl+Nothing", true, 1, false, false, V{}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hotkey);
    System system{c.free, c.snipping_switch, {}};
    const json tried = keys_tried_message(c.hotkey, system.trial());
    EXPECT_EQ(tried, (json{{"type", "tried"},
                           {"hotkey", c.hotkey},
                           {"free", c.want_free},
                           {"snipping", c.want_snipping}}));
    EXPECT_EQ(system.asked, c.asked);
  }
}

}  // namespace
}  // namespace tessivo
