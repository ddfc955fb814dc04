#include "settings/page_json.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "../text/language_scope.h"

namespace tessivo {
namespace {

using nlohmann::json;
using test::code;
using test::LanguageScope;

std::string error_of(const json& value) {
  const auto read = settings_from_json(value);
  return read ? "(read without fault)" : read.error().text();
}

Settings read_ok(const json& value) {
  auto read = settings_from_json(value);
  EXPECT_TRUE(read.has_value()) << (read ? "" : read.error().text());
  return read ? *read : Settings{};
}

TEST(SettingsToJson, EnglishDefaults) {
  const json j = settings_to_json(Settings::default_for(0));
  EXPECT_EQ(
      j.dump(),
      R"({"autostart":false,"autoupdate":true,"buttons":[)"
      R"({"icon":"google","key":"G","mode":"chat","name":"Ask Google","prompt":"Who or what is in the picture? Explain."},)"
      R"({"icon":"translate","key":"T","mode":"answer","name":"Translate","prompt":"Translate the text in the picture into English. Answer with the translation only."},)"
      R"({"icon":"images","key":"I","mode":"images","name":"Search by image in Google","prompt":""}],)"
      R"("colors":["#E53935","#FB8C00","#FDD835","#43A047","#1E88E5","#8E24AA","#212121","#FFFFFF"],)"
      R"("hotkey":"PrintScreen","language":"auto","listening_sound":true,)"
      R"("panels":{"first":"tools","queries":{"align":"bottom","side":"right"},"tools":{"align":"right","side":"bottom"}},)"
      R"("privacy_filter":true,"save":{"ask":false,"copy":true,"folder":"","name":"Screenshot {date} {time}"},"width":4.0})");
}

TEST(SettingsToJson, AbsentPartsAreNullAndTheWidthIsWidenedExactly) {
  Settings s = Settings::default_for(0);
  s.language = code("pt");
  s.width = 1.1f;
  s.buttons = {{"n", Mode::ai, "", std::nullopt, std::nullopt}};
  const json j = settings_to_json(s);
  EXPECT_EQ(j["language"], "pt");
  EXPECT_EQ(j["width"].get<double>(), static_cast<double>(1.1f));
  EXPECT_EQ(j["buttons"][0],
            json::parse(R"({"name":"n","mode":"ai","prompt":"","key":null,"icon":null})"));
}

TEST(SettingsFromJson, RoundTripAndDefaults) {
  LanguageScope german(code("de"));
  EXPECT_EQ(read_ok(json::object()), Settings::default_for(code("de")));
  Settings s = Settings::default_for(code("de"));
  s.language = 0;
  s.width = 0.3f;
  s.buttons.push_back({"x", Mode::images, "", "", Icon::question});
  s.buttons.push_back({"y", Mode::answer, "p", std::nullopt, std::nullopt});
  EXPECT_EQ(read_ok(settings_to_json(s)), s);
  // Through the text the page sees too.
  EXPECT_EQ(read_ok(json::parse(settings_to_json(s).dump())), s);

  const Settings partial =
      read_ok(json::parse(R"({"save": {"folder": "F"}, "panels": {"first": "queries"}})"));
  EXPECT_EQ(partial.save, (Save{false, true, "F", "Screenshot {date} {time}"}));
  EXPECT_EQ(partial.panels,
            (Panels{{Side::bottom, Align::right}, {Side::right, Align::bottom}, Panel::queries}));
  EXPECT_EQ(partial.buttons, Settings::default_for(code("de")).buttons);
}

TEST(SettingsFromJson, ButtonsLanguageAndWidth) {
  const Settings s = read_ok(json::parse(
      R"({"buttons": [{"name": "only"}, {"name": "k", "key": null, "icon": null}, {"name": "e", "key": ""}],
          "language": "en", "width": 7})"));
  EXPECT_EQ(s.buttons, (std::vector<QueryButton>{{"only", Mode::ai, "", std::nullopt, std::nullopt},
                                                 {"k", Mode::ai, "", std::nullopt, std::nullopt},
                                                 {"e", Mode::ai, "", "", std::nullopt}}));
  EXPECT_EQ(s.language, std::optional<Language>(0));
  EXPECT_EQ(s.width, 7.0f);
  EXPECT_EQ(read_ok(json::parse(R"({"language": "auto"})")).language, std::nullopt);
  EXPECT_EQ(read_ok(json::parse(R"({"width": 2.5})")).width, 2.5f);
  EXPECT_EQ(read_ok(json::parse(R"({"width": -3})")).width, -3.0f);
  EXPECT_EQ(read_ok(json::parse(R"({"width": 18446744073709551615})")).width,
            18446744073709551616.0f);
  EXPECT_EQ(read_ok(json::parse(R"({"width": 1e300})")).width,
            std::numeric_limits<float>::infinity());
  EXPECT_EQ(read_ok(json::parse(R"({"width": 0.1})")).width, 0.1f);
}

TEST(SettingsFromJson, StrictTypesAndNames) {
  const struct {
    const char* json;
    const char* error;
  } cases[] = {
      {R"(5)", "invalid type: integer `5`, expected struct Settings"},
      {R"("x")", "invalid type: string \"x\", expected struct Settings"},
      {R"(null)", "invalid type: null, expected struct Settings"},
      {R"({"Hotkey": "x"})",
       "unknown field `Hotkey`, expected one of `hotkey`, `language`, `autostart`, `autoupdate`, "
       "`privacy_filter`, `listening_sound`, `colors`, `width`, `save`, `panels`, `buttons`"},
      {R"({"save": {"where": 1}})",
       "unknown field `where`, expected one of `ask`, `copy`, `folder`, `name`"},
      {R"({"panels": {"tools": {"side": "top", "align": "left", "gap": 1}}})",
       "unknown field `gap`, expected `side` or `align`"},
      {R"({"panels": {"tools": {"side": "top"}}})", "missing field `align`"},
      {R"({"panels": {"queries": {}}})", "missing field `side`"},
      {R"({"buttons": [{"mode": "chat"}]})", "missing field `name`"},
      {R"({"buttons": [{"name": "n", "hint": ""}]})",
       "unknown field `hint`, expected one of `name`, `mode`, `prompt`, `key`, `icon`"},
      {R"({"language": "EN"})",
       "invalid value: string \"EN\", expected \"auto\" or a language's code, such as \"en\""},
      {R"({"language": null})", "invalid type: null, expected a string"},
      {R"({"language": 0})", "invalid type: integer `0`, expected a string"},
      {R"({"autostart": "true"})", "invalid type: string \"true\", expected a boolean"},
      {R"({"hotkey": null})", "invalid type: null, expected a string"},
      {R"({"colors": "#FFFFFF"})", "invalid type: string \"#FFFFFF\", expected a sequence"},
      {R"({"colors": ["#FFFFFF", 1]})", "invalid type: integer `1`, expected a string"},
      {R"({"buttons": ["x"]})", "invalid type: string \"x\", expected struct QueryButton"},
      {R"({"buttons": {}})", "invalid type: map, expected a sequence"},
      {R"({"width": "3"})", "invalid type: string \"3\", expected f32"},
      {R"({"width": null})", "invalid type: null, expected f32"},
      {R"({"hotkey": 2.0})", "invalid type: floating point `2.0`, expected a string"},
      {R"({"hotkey": -7})", "invalid type: integer `-7`, expected a string"},
      {R"({"save": true})", "invalid type: boolean `true`, expected struct Save"},
      {R"({"buttons": [{"name": "n", "mode": "AI"}]})",
       "unknown variant `AI`, expected one of `ai`, `chat`, `answer`, `images`"},
      {R"({"buttons": [{"name": "n", "mode": {"chat": null}}]})",
       "invalid type: map, expected a string"},
      {R"({"buttons": [{"name": "n", "icon": 1}]})",
       "invalid type: integer `1`, expected a string"},
      {R"({"buttons": [{"name": "n", "key": 5}]})", "invalid type: integer `5`, expected a string"},
      {R"({"panels": {"first": "both"}})", "unknown variant `both`, expected `tools` or `queries`"},
      {R"({"panels": {"tools": ["bottom"]}})",
       "invalid length 1, expected struct Place with 2 elements"},
  };
  for (const auto& c : cases) EXPECT_EQ(error_of(json::parse(c.json)), c.error) << c.json;
}

TEST(SettingsFromJson, TheFirstErrorInNameOrderWins) {
  EXPECT_EQ(error_of(json::parse(R"({"width": true, "hotkey": 1})")),
            "invalid type: integer `1`, expected a string");
}

TEST(SettingsFromJson, RecordsAsArrays) {
  const Settings s = read_ok(json::parse(
      R"(["K", "de", true, false, false, false, ["#000000"], 9,
          [true, false, "f", "n"], [["top", "left"], ["left", "top"], "queries"],
          [["b", "chat", "p", "Q", "question"], ["c"]]])"));
  EXPECT_EQ(s.hotkey, "K");
  EXPECT_EQ(s.language, code("de"));
  EXPECT_TRUE(s.autostart);
  EXPECT_FALSE(s.listening_sound);
  EXPECT_EQ(s.colors, std::vector<std::string>{"#000000"});
  EXPECT_EQ(s.width, 9.0f);
  EXPECT_EQ(s.save, (Save{true, false, "f", "n"}));
  EXPECT_EQ(s.panels, (Panels{{Side::top, Align::left}, {Side::left, Align::top}, Panel::queries}));
  EXPECT_EQ(s.buttons, (std::vector<QueryButton>{{"b", Mode::chat, "p", "Q", Icon::question},
                                                 {"c", Mode::ai, "", std::nullopt, std::nullopt}}));
  EXPECT_EQ(error_of(json::parse(R"({"buttons": [[]]})")),
            "invalid length 0, expected struct QueryButton with 5 elements");
}

}  // namespace
}  // namespace tessivo
