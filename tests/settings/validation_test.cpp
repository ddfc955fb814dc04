#include "settings/validation.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

#include "../text/language_scope.h"

namespace tessivo {
namespace {

using test::code;
using test::LanguageScope;

struct Case {
  const char* what;
  std::function<void(Settings&)> change;
  std::string english;  // the message, or empty when the record is valid
  std::string german;
};

std::string check(const Settings& s) { return validate_settings(s).value_or(""); }

QueryButton button(std::string name, Mode mode, std::string prompt,
                   std::optional<std::string> key) {
  return {std::move(name), mode, std::move(prompt), std::move(key), std::nullopt};
}

const Case CASES[] = {
    {"defaults", [](Settings&) {}, "", ""},
    {"blank hotkey", [](Settings& s) { s.hotkey = " \t\xE3\x80\x80"; },
     "hotkey: the hotkey is not set.", "hotkey: Die Tastenkombination ist nicht festgelegt."},
    {"hotkey with blanks around", [](Settings& s) { s.hotkey = "  PrintScreen "; }, "", ""},
    {"no colours", [](Settings& s) { s.colors.clear(); }, "colors: at least one colour is needed.",
     "colors: Mindestens eine Farbe ist nötig."},
    {"a bad colour",
     [](Settings& s) {
       s.colors = {"#E53935", "red", "blue"};
     },
     "colors: “red” is not a colour; it should look like \"#RRGGBB\".",
     "colors: „red“ ist keine Farbe; sie sollte wie \"#RRGGBB\" aussehen."},
    {"hotkey before colours",
     [](Settings& s) {
       s.hotkey = "";
       s.colors = {"red"};
     },
     "hotkey: the hotkey is not set.", "hotkey: Die Tastenkombination ist nicht festgelegt."},
    {"colour as written", [](Settings& s) { s.colors = {" #12345 "}; },
     "colors: “ #12345 ” is not a colour; it should look like \"#RRGGBB\".",
     "colors: „ #12345 “ ist keine Farbe; sie sollte wie \"#RRGGBB\" aussehen."},
    {"width 1", [](Settings& s) { s.width = 1; }, "", ""},
    {"width 50", [](Settings& s) { s.width = 50; }, "", ""},
    {"width 0.99", [](Settings& s) { s.width = 0.99f; }, "width: the width must be from 1 to 50.",
     "width: Die Breite muss zwischen 1 und 50 liegen."},
    {"width 50.01", [](Settings& s) { s.width = 50.01f; }, "width: the width must be from 1 to 50.",
     "width: Die Breite muss zwischen 1 und 50 liegen."},
    {"width NaN", [](Settings& s) { s.width = std::numeric_limits<float>::quiet_NaN(); },
     "width: the width must be from 1 to 50.", "width: Die Breite muss zwischen 1 und 50 liegen."},
    {"tools left/right",
     [](Settings& s) {
       s.panels.tools = {Side::left, Align::right};
     },
     "panels.tools: for a panel on the left align can only be \"top\" or \"bottom\".",
     "panels.tools: Für eine Leiste links kann align nur \"top\" oder \"bottom\" sein."},
    {"queries top/bottom",
     [](Settings& s) {
       s.panels.queries = {Side::top, Align::bottom};
     },
     "panels.queries: for a panel above align can only be \"left\" or \"right\".",
     "panels.queries: Für eine Leiste oberhalb kann align nur \"left\" oder \"right\" sein."},
    {"tools before queries",
     [](Settings& s) {
       s.panels.tools = {Side::bottom, Align::top};
       s.panels.queries = {Side::right, Align::left};
     },
     "panels.tools: for a panel below align can only be \"left\" or \"right\".",
     "panels.tools: Für eine Leiste unterhalb kann align nur \"left\" oder \"right\" sein."},
    {"queries on the right",
     [](Settings& s) {
       s.panels.queries = {Side::right, Align::right};
     },
     "panels.queries: for a panel on the right align can only be \"top\" or \"bottom\".",
     "panels.queries: Für eine Leiste rechts kann align nur \"top\" oder \"bottom\" sein."},
    {"every good place",
     [](Settings& s) {
       s.panels.tools = {Side::top, Align::left};
       s.panels.queries = {Side::left, Align::bottom};
     },
     "", ""},
    {"a button without name", [](Settings& s) { s.buttons[1].name = " "; },
     "buttons: a button has no name (name).",
     "buttons: Eine Schaltfläche hat keinen Namen (name)."},
    {"images without prompt",
     [](Settings& s) { s.buttons = {button("Img", Mode::images, "", "1")}; }, "", ""},
    {"ai without prompt", [](Settings& s) { s.buttons = {button("Ask", Mode::ai, " \n", "1")}; },
     "buttons: the button “Ask” has no mini prompt (prompt).",
     "buttons: Die Schaltfläche „Ask“ hat keinen Mini-Prompt (prompt)."},
    {"key of the pencil", [](Settings& s) { s.buttons = {button("Mine", Mode::chat, "q", "p")}; },
     "buttons: the button “Mine” has the key P, which the tool “Pencil” has already.",
     "buttons: Die Schaltfläche „Mine“ hat die Taste P, die schon das Werkzeug „Stift“ hat."},
    {"key of the magic pencil",
     [](Settings& s) { s.buttons = {button("Mine", Mode::chat, "q", "M")}; },
     "buttons: the button “Mine” has the key M, which the tool “Magic pencil” has already.",
     "buttons: Die Schaltfläche „Mine“ hat die Taste M, die schon das Werkzeug „Zauberstift“ hat."},
    {"key of another button",
     [](Settings& s) { s.buttons.push_back(button("Second", Mode::ai, "q", "g")); },
     "buttons: the button “Second” has the key G, which the button “Ask Google” has already.",
     "buttons: Die Schaltfläche „Second“ hat die Taste G, die schon die Schaltfläche „Ask Google“ "
     "hat."},
    {"key GG", [](Settings& s) { s.buttons[0].key = "GG"; },
     "buttons: the key of the button “Ask Google” must be one Latin letter or digit.",
     "buttons: Die Taste der Schaltfläche „Ask Google“ muss ein lateinischer Buchstabe oder eine "
     "Ziffer sein."},
    {"key é", [](Settings& s) { s.buttons[0].key = "é"; },
     "buttons: the key of the button “Ask Google” must be one Latin letter or digit.",
     "buttons: Die Taste der Schaltfläche „Ask Google“ muss ein lateinischer Buchstabe oder eine "
     "Ziffer sein."},
    {"empty key", [](Settings& s) { s.buttons[2].key = ""; },
     "buttons: the key of the button “Search by image in Google” must be one Latin letter or "
     "digit.",
     "buttons: Die Taste der Schaltfläche „Search by image in Google“ muss ein lateinischer "
     "Buchstabe oder eine Ziffer sein."},
    {"key 1 and no key",
     [](Settings& s) {
       s.buttons[0].key = "1";
       s.buttons[1].key = std::nullopt;
     },
     "", ""},
    {"the first problem of the buttons wins",
     [](Settings& s) {
       s.buttons[0].prompt = "";
       s.buttons[1].name = "";
     },
     "buttons: the button “Ask Google” has no mini prompt (prompt).",
     "buttons: Die Schaltfläche „Ask Google“ hat keinen Mini-Prompt (prompt)."},
    {"names are inserted as they are",
     [](Settings& s) {
       s.buttons = {button("{key} {owner}", Mode::ai, "q", "t"), button("x", Mode::ai, "q", "T")};
     },
     "buttons: the button “x” has the key T, which the button “{key} {owner}” has already.",
     "buttons: Die Schaltfläche „x“ hat die Taste T, die schon die Schaltfläche „{key} {owner}“ "
     "hat."},
};

TEST(ValidateSettings, EnglishAndGerman) {
  for (const char* language : {"en", "de"}) {
    LanguageScope scope(code(language));
    for (const Case& c : CASES) {
      // The English defaults, so that the buttons' names stay the same in both languages.
      Settings s = Settings::default_for(0);
      c.change(s);
      const std::string& expected = std::string_view(language) == "en" ? c.english : c.german;
      EXPECT_EQ(check(s), expected) << language << ": " << c.what;
    }
  }
}

TEST(ValidateSettings, DoesNotChangeTheRecord) {
  Settings s = Settings::default_for(0);
  s.hotkey = " x ";
  const Settings before = s;
  EXPECT_EQ(validate_settings(s), std::nullopt);
  EXPECT_EQ(s, before);
}

}  // namespace
}  // namespace tessivo
