// What the guide's page is told: the language fields in English and from a small translation
// document, the sign-in state, the icons, the term list, the document and the invitation step.
#include "guide/guide_page.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "../text/language_scope.h"
#include "base/embedded.h"
#include "text/text.h"

namespace tessivo {
namespace {

using nlohmann::json;
using test::code;
using test::LanguageScope;

// A German document of a few rows: a missing program text, a missing settings entry and
// values that are not texts.
constexpr std::string_view kGermanFixture = R"({
  "program": {"Pencil": "Stift", "Speak · {} to ask": "Sprich · {} zum Fragen"},
  "settings": {"hotkey": "Tastenkürzel", "hotkeyDesc": "Erster Satz. Zweiter Satz."},
  "guide": {"start": "Los", "aiMode": "KI-Modus", "question": {"odd": [1, 2]}},
  "recorded": {"video": "Video", "kilobytes": 3},
  "languages": {"title": "Sprache wählen"},
  "clip": {"keys.Enter": "Eingabe", "scenes.freeze.title": "Einfrieren"}
})";

struct FixtureLanguage {
  Translations document;
  std::map<std::string, int> fetched;

  GuideLanguage language() {
    return GuideLanguage{
        .code = "de",
        .right_to_left = false,
        .section =
            [this](std::string_view name) {
              ++fetched[std::string(name)];
              const auto found = document.sections.find(name);
              return found == document.sections.end() ? json::object() : *found;
            },
        .program = [this](std::string_view english) -> std::optional<std::string> {
          const auto found = document.program.find(english);
          if (found == document.program.end()) return std::nullopt;
          return found->second;
        },
        .key_left_of_1_label = "^",
    };
  }
};

FixtureLanguage german_fixture() { return {load_translations(kGermanFixture).value(), {}}; }

TEST(GuideLanguageFields, EnglishAndAFixtureDocument) {
  {
    LanguageScope scope(0);
    const json fields = guide_language_fields(json::object(), current_guide_language(std::nullopt));
    EXPECT_EQ(fields, (json{{"language", "en"},
                            {"rightToLeft", false},
                            {"texts", json::object()},
                            {"clip", json::object()},
                            {"terms", json::object()},
                            {"names", {{"PrintScreen", "PrtSc"}}}}));
  }
  FixtureLanguage german = german_fixture();
  const json fields = guide_language_fields(json{{"type", "settings"}}, german.language());
  EXPECT_EQ(fields["type"], "settings");
  EXPECT_EQ(fields["language"], "de");
  EXPECT_EQ(fields["texts"],
            (json{{"start", "Los"}, {"aiMode", "KI-Modus"}, {"question", {{"odd", {1, 2}}}}}));
  EXPECT_EQ(fields["clip"], json::parse(kGermanFixture)["clip"]);
  EXPECT_EQ(fields["names"], (json{{"PrintScreen", "PrtSc"}, {"Enter", "Eingabe"}, {"~", "^"}}));
  // "Brush" has no translation and "languageDesc" no entry: both rows are left out; values
  // are copied whatever they are.
  EXPECT_EQ(
      fields["terms"],
      (json{
          {"program", {{"Pencil", "Stift"}, {"Speak · {} to ask", "Sprich · {} zum Fragen"}}},
          {"settings", {{"hotkey", "Tastenkürzel"}, {"hotkeyDesc", "Erster Satz. Zweiter Satz."}}},
          {"guide", {{"aiMode", "KI-Modus"}, {"question", {{"odd", {1, 2}}}}}},
          {"recorded", {{"video", "Video"}, {"kilobytes", 3}}},
          {"languages", {{"title", "Sprache wählen"}}}}));
  // The terms fetched each section once (the page's own two besides).
  EXPECT_EQ(german.fetched,
            (std::map<std::string, int>{
                {"clip", 1}, {"guide", 2}, {"languages", 1}, {"recorded", 1}, {"settings", 1}}));

  for (const json& other : {json::array(), json("init"), json(nullptr), json(3)}) {
    EXPECT_EQ(guide_language_fields(other, german.language()), other);
  }
}

TEST(GuideLanguageFields, TermRowsThatAreNotRowsAreSkipped) {
  FixtureLanguage german = german_fixture();
  const json rows = json::parse(R"([
    ["pencil", "program", "Pencil"], ["short"], ["x", 3, "hotkey"], ["x", "settings", 4],
    "row", ["title", "languages", "title", true], ["none", "nowhere", "x"]])");
  EXPECT_EQ(
      guide_terms(rows, german.language()),
      (json{{"program", {{"Pencil", "Stift"}}}, {"languages", {{"title", "Sprache wählen"}}}}));
  EXPECT_EQ(guide_terms(json::object(), german.language()), json::object());
}

TEST(GuideTermList, HoldsTheRowsOfEachSection) {
  const json& list = guide_term_list();
  ASSERT_EQ(list.size(), 71u);
  std::map<std::string, int> sections;
  for (const json& row : list) {
    ASSERT_TRUE(row.is_array() && (row.size() == 3 || (row.size() == 4 && row[3] == true))) << row;
    ++sections[row[1].get<std::string>()];
  }
  EXPECT_EQ(
      sections,
      (std::map<std::string, int>{
          {"program", 24}, {"settings", 36}, {"guide", 2}, {"recorded", 4}, {"languages", 5}}));
}

TEST(GuideInit, SignedInIconsAndSettings) {
  LanguageScope scope(0);
  const Settings settings = Settings::default_for(0);
  for (const auto& [state, wanted] :
       std::initializer_list<std::pair<std::uint8_t, json>>{{0, false}, {1, true}, {2, nullptr}}) {
    const json init = guide_init_message(settings, state, current_guide_language(std::nullopt));
    EXPECT_EQ(init["signedIn"], wanted) << int(state);
    EXPECT_EQ(init["type"], "init");
    EXPECT_EQ(init["settings"]["hotkey"], "PrintScreen");
    EXPECT_EQ(init["language"], "en");
  }
  const json settings_message =
      guide_settings_message(settings, current_guide_language(std::nullopt));
  EXPECT_EQ(settings_message["type"], "settings");
  EXPECT_FALSE(settings_message.contains("icons"));
  EXPECT_TRUE(settings_message.contains("terms"));

  const json icons = guide_icons();
  ASSERT_EQ(icons.size(), 21u);
  for (const char* name :
       {"Pencil", "Brush",       "Line",       "Arrow",         "Rectangle", "FilledRectangle",
        "Text",   "MagicPencil", "mask",       "undo",          "copy",      "copyText",
        "save",   "record",      "microphone", "microphoneOff", "pause",     "stop",
        "close",  "images",      "question"}) {
    EXPECT_TRUE(icons.contains(name)) << name;
  }
  EXPECT_EQ(
      icons["images"],
      json::parse(
          R"([{"line": "M 5 4 H 15 C 16.1 4 17 4.9 17 6 V 14 C 17 15.1 16.1 16 15 16 H 5 C 3.9 16 3 15.1 3 14 V 6 C 3 4.9 3.9 4 5 4 Z"},
                            {"line": "M 3.5 14 L 8 9.5 L 11.5 13 L 13.5 11 L 16.5 14"},
                            {"dot": [13, 7.5, 1.399999976158142]}])"));
  EXPECT_EQ(
      icons["record"],
      json::parse(
          R"([{"line": "M 10 3 C 13.9 3 17 6.1 17 10 C 17 13.9 13.9 17 10 17 C 6.1 17 3 13.9 3 10 C 3 6.1 6.1 3 10 3 Z"},
                            {"dot": [10, 10, 3.5]}])"));
  EXPECT_EQ(
      icons["question"],
      json::parse(
          R"([{"line": "M 7.5 7.5 C 7.5 5.6 8.9 4.5 10.2 4.5 C 11.7 4.5 12.8 5.6 12.8 7 C 12.8 9 10.2 9.4 10.2 11.8"},
                            {"dot": [10.199999809265137, 14.800000190734863, 1]}])"));
  json microphone_off = icons["microphone"];
  microphone_off.push_back({{"line", "M 3.5 3 L 16.5 17"}});
  EXPECT_EQ(icons["microphoneOff"], microphone_off);
}

TEST(GuideDocument, TheFirstMarkerTakesThePresentation) {
  EXPECT_EQ(guide_document("<script>/* The clip. */</script>/* The clip. */", "CLIP"),
            "<script>CLIP</script>/* The clip. */");
  EXPECT_EQ(guide_document("<script></script>", "CLIP"), std::nullopt);
  const auto document = guide_document();
  ASSERT_TRUE(document);
  const std::string_view clip = *embedded::find("pages/clip.js");
  EXPECT_NE(document->find(clip), std::string::npos);
  EXPECT_EQ(document->find("<script>/* The clip. */</script>"), std::string::npos);
  EXPECT_EQ(document->size(), embedded::find("pages/guide.html")->size() + clip.size() -
                                  std::string_view("/* The clip. */").size());
}

TEST(GuideTitle, FollowsTheLanguage) {
  {
    LanguageScope scope(0);
    EXPECT_EQ(guide_window_title(), "How to use — Tessivo");
  }
  LanguageScope scope(code("de"));
  EXPECT_EQ(guide_window_title(), std::string(translate("How to use")) + " — Tessivo");
  EXPECT_NE(guide_window_title(), "How to use — Tessivo");
}

TEST(GuideMessages, TypeAndInvitationStep) {
  for (const auto& [text, type] :
       std::initializer_list<std::pair<const char*, std::optional<std::string>>>{
           {R"({"type": "close"})", "close"},
           {R"({"type": 3})", std::nullopt},
           {R"(["close"])", std::nullopt},
           {"close", std::nullopt},
           {R"({"kind": "close"})", std::nullopt}}) {
    EXPECT_EQ(guide_message_type(text), type) << text;
  }
  // pending, the stored state (0 no, 1 yes, 2 unknown), whether the invitation opens.
  for (const auto& [pending, state, due] :
       std::initializer_list<std::tuple<bool, std::uint8_t, bool>>{{true, 0, true},
                                                                   {true, 2, true},
                                                                   {true, 1, false},
                                                                   {false, 0, false},
                                                                   {false, 2, false}}) {
    EXPECT_EQ(guide_invitation_due(pending, state), due) << pending << int(state);
  }
}

}  // namespace
}  // namespace tessivo
