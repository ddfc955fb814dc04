#include "settings/settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "text/text.h"

namespace tessivo {
namespace {

Language code(std::string_view c) { return find_language(c).value(); }

TEST(Defaults, English) {
  const Settings s = Settings::default_for(0);
  EXPECT_EQ(s.hotkey, "PrintScreen");
  EXPECT_FALSE(s.language);
  EXPECT_FALSE(s.autostart);
  EXPECT_TRUE(s.autoupdate);
  EXPECT_TRUE(s.privacy_filter);
  EXPECT_TRUE(s.listening_sound);
  EXPECT_EQ(s.colors, (std::vector<std::string>{"#E53935", "#FB8C00", "#FDD835", "#43A047",
                                                "#1E88E5", "#8E24AA", "#212121", "#FFFFFF"}));
  EXPECT_EQ(s.colors, default_colors());
  EXPECT_EQ(s.width, 4.0f);
  EXPECT_FALSE(s.save.ask);
  EXPECT_TRUE(s.save.copy);
  EXPECT_EQ(s.save.folder, "");
  EXPECT_EQ(s.save.name, "Screenshot {date} {time}");
  EXPECT_EQ(s.panels.tools, (Place{Side::bottom, Align::right}));
  EXPECT_EQ(s.panels.queries, (Place{Side::right, Align::bottom}));
  EXPECT_EQ(s.panels.first, Panel::tools);
  const std::vector<QueryButton> buttons = {
      {"Ask Google", Mode::chat, "Who or what is in the picture? Explain.", "G", Icon::google},
      {"Translate", Mode::answer,
       "Translate the text in the picture into English. Answer with the translation only.", "T",
       Icon::translate},
      {"Search by image in Google", Mode::images, "", "I", Icon::images},
  };
  EXPECT_EQ(s.buttons, buttons);
}

TEST(Defaults, GermanTextsOnlyAndNotTheCurrentLanguage) {
  const std::uint8_t saved = current_language.exchange(code("ru"));
  const Settings s = Settings::default_for(code("de"));
  current_language.store(saved);
  ASSERT_EQ(s.buttons.size(), 3u);
  EXPECT_EQ(s.buttons[0].name, "Google fragen");
  EXPECT_EQ(s.buttons[1].name, "Übersetzen");
  EXPECT_EQ(s.buttons[2].name, "Mit Bild bei Google suchen");
  EXPECT_EQ(s.buttons[1].prompt,
            "Übersetze den Text im Bild ins Deutsche. Antworte nur mit der Übersetzung.");
  EXPECT_EQ(s.buttons[2].prompt, "");
  EXPECT_EQ(s.save.name, "Screenshot {date} {time}");
  // Keys, modes and icons are never translated.
  EXPECT_EQ(s.buttons[1].key, "T");
  EXPECT_EQ(s.buttons[1].mode, Mode::answer);
  EXPECT_EQ(s.buttons[1].icon, Icon::translate);
  EXPECT_FALSE(s.language);
}

TEST(QueryButtonMake, CopiesTextsAndMakesTheLetterAText) {
  const QueryButton b = QueryButton::make("n", "p", 'K', Mode::ai, Icon::question);
  EXPECT_EQ(b, (QueryButton{"n", Mode::ai, "p", "K", Icon::question}));
}

TEST(Relocalize, EnglishToRussianFollowsUntouchedTexts) {
  Settings s = Settings::default_for(0);
  s.buttons[0].name = "Who is it";        // renamed: its untouched prompt still follows
  s.buttons[2].prompt = "my own";         // an images button the user gave a prompt
  std::swap(s.buttons[1], s.buttons[2]);  // moved defaults follow by their texts
  s.buttons.push_back({"Translate", Mode::ai, "", std::nullopt, std::nullopt});
  s.colors = {"#000000"};
  const Settings r = Settings::relocalize(s, 0, code("ru"));

  ASSERT_EQ(r.buttons.size(), 4u);
  EXPECT_EQ(r.buttons[0].name, "Who is it");
  EXPECT_EQ(r.buttons[0].prompt, "Кто или что на картинке? Объясни.");
  EXPECT_EQ(r.buttons[1].name, "Поиск по картинке в Google");
  EXPECT_EQ(r.buttons[1].prompt, "my own");
  EXPECT_EQ(r.buttons[2].name, "Перевести");
  EXPECT_EQ(r.buttons[2].prompt,
            "Переведи текст на картинке на русский язык. Ответь только переводом.");
  EXPECT_EQ(r.buttons[3].name, "Перевести");
  EXPECT_EQ(r.buttons[3].prompt, "");  // empty prompts never match
  EXPECT_EQ(r.save.name, "Снимок экрана {date} {time}");
  // Nothing else moves.
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(r.buttons[i].mode, s.buttons[i].mode);
    EXPECT_EQ(r.buttons[i].key, s.buttons[i].key);
    EXPECT_EQ(r.buttons[i].icon, s.buttons[i].icon);
  }
  EXPECT_EQ(r.colors, s.colors);
  EXPECT_EQ(r.hotkey, s.hotkey);
  EXPECT_FALSE(r.language);

  // And back again gives the English record.
  EXPECT_EQ(Settings::relocalize(r, code("ru"), 0), s);
}

TEST(Relocalize, ChangedTemplateAndSameLanguage) {
  Settings s = Settings::default_for(code("de"));
  s.save.name = "Bild {date}";
  const Settings r = Settings::relocalize(s, code("de"), code("ru"));
  EXPECT_EQ(r.save.name, "Bild {date}");
  EXPECT_EQ(r.buttons[0].name, "Спросить Google");
  const Settings d = Settings::default_for(code("ru"));
  EXPECT_EQ(Settings::relocalize(d, code("ru"), code("ru")), d);
}

TEST(AdoptLanguage, Cases) {
  const Language ru = code("ru");
  const Language de = code("de");
  const Settings english = Settings::default_for(0);

  // Same language as before: unchanged, language stays absent.
  EXPECT_EQ(Settings::adopt_language(english, 0, 0), english);

  // The settings already choose a language: unchanged even for another language.
  Settings chosen = english;
  chosen.language = de;
  EXPECT_EQ(Settings::adopt_language(chosen, ru, 0), chosen);

  // Otherwise the language is taken and the defaults follow it.
  const Settings adopted = Settings::adopt_language(english, ru, 0);
  EXPECT_EQ(adopted.language, std::optional<Language>(ru));
  Settings expected = Settings::default_for(ru);
  expected.language = ru;
  EXPECT_EQ(adopted, expected);
}

TEST(Equality, EveryFieldCounts) {
  const Settings base = Settings::default_for(0);
  EXPECT_EQ(base, Settings::default_for(0));
  struct Change {
    const char* name;
    void (*apply)(Settings&);
  };
  const Change changes[] = {
      {"key absent", [](Settings& s) { s.buttons[2].key.reset(); }},
      {"key empty", [](Settings& s) { s.buttons[2].key = ""; }},
      {"key case", [](Settings& s) { s.buttons[2].key = "i"; }},
      {"icon absent", [](Settings& s) { s.buttons[0].icon.reset(); }},
      {"mode", [](Settings& s) { s.buttons[0].mode = Mode::ai; }},
      {"prompt", [](Settings& s) { s.buttons[0].prompt += " "; }},
      {"one button fewer", [](Settings& s) { s.buttons.pop_back(); }},
      {"language en chosen", [](Settings& s) { s.language = Language{0}; }},
      {"hotkey", [](Settings& s) { s.hotkey = "printscreen"; }},
      {"autostart", [](Settings& s) { s.autostart = true; }},
      {"autoupdate", [](Settings& s) { s.autoupdate = false; }},
      {"privacy_filter", [](Settings& s) { s.privacy_filter = false; }},
      {"listening_sound", [](Settings& s) { s.listening_sound = false; }},
      {"colour order", [](Settings& s) { std::swap(s.colors[0], s.colors[1]); }},
      {"width", [](Settings& s) { s.width = 4.5f; }},
      {"save.ask", [](Settings& s) { s.save.ask = true; }},
      {"save.copy", [](Settings& s) { s.save.copy = false; }},
      {"save.folder", [](Settings& s) { s.save.folder = "C:\\Shots"; }},
      {"save.name", [](Settings& s) { s.save.name = "x"; }},
      {"tools side", [](Settings& s) { s.panels.tools.side = Side::top; }},
      {"tools align", [](Settings& s) { s.panels.tools.align = Align::left; }},
      {"queries side", [](Settings& s) { s.panels.queries.side = Side::left; }},
      {"queries align", [](Settings& s) { s.panels.queries.align = Align::top; }},
      {"first", [](Settings& s) { s.panels.first = Panel::queries; }},
  };
  for (const auto& c : changes) {
    Settings changed = base;
    c.apply(changed);
    EXPECT_NE(changed, base) << c.name;
    EXPECT_NE(base, changed) << c.name;
  }
  Settings zero = base;
  zero.width = -0.0f;
  Settings plus = base;
  plus.width = 0.0f;
  EXPECT_EQ(zero, plus);  // as numbers
  Settings nan = base;
  nan.width = std::numeric_limits<float>::quiet_NaN();
  EXPECT_NE(nan, nan);
}

TEST(Equality, SaveAndButtonLists) {
  const Save a{false, true, "", "n"};
  EXPECT_TRUE(Save::equals(a, Save{false, true, "", "n"}));
  EXPECT_FALSE(Save::equals(a, Save{false, true, "", "N"}));
  const std::vector<QueryButton> one = {QueryButton::make("a", "p", 'A', Mode::ai, Icon::google)};
  std::vector<QueryButton> other = one;
  EXPECT_TRUE(query_buttons_equal(one, other));
  other[0].key.reset();
  EXPECT_FALSE(query_buttons_equal(one, other));
  EXPECT_FALSE(query_buttons_equal(one, {}));
}

TEST(Copies, ShareNothing) {
  const Settings original = Settings::default_for(0);
  Settings copy = clone_settings(original);
  copy.buttons[0].name[0] = 'X';
  copy.colors[0][1] = '0';
  copy.save.name.clear();
  EXPECT_EQ(original, Settings::default_for(0));
}

struct NameCase {
  std::string_view name;
  int value;
};

template <class E>
void expect_names(std::initializer_list<NameCase> cases) {
  ASSERT_EQ(enum_names<E>().size(), cases.size());
  for (const auto& c : cases) {
    EXPECT_EQ(enum_name(static_cast<E>(c.value)), c.name);
    EXPECT_EQ(enum_from_name<E>(c.name), std::optional<E>(static_cast<E>(c.value)));
  }
  EXPECT_EQ(enum_name(static_cast<E>(cases.size())), "");
  EXPECT_FALSE(enum_from_name<E>(""));
}

TEST(Enumerations, NamesAndBytes) {
  expect_names<Mode>({{"ai", 0}, {"chat", 1}, {"answer", 2}, {"images", 3}});
  expect_names<Icon>({{"google", 0}, {"translate", 1}, {"images", 2}, {"question", 3}});
  expect_names<Side>({{"bottom", 0}, {"top", 1}, {"left", 2}, {"right", 3}});
  expect_names<Align>({{"left", 0}, {"right", 1}, {"top", 2}, {"bottom", 3}});
  expect_names<Panel>({{"tools", 0}, {"queries", 1}});
  EXPECT_FALSE(enum_from_name<Mode>("AI"));
  EXPECT_FALSE(enum_from_name<Side>("bottom "));
  static_assert(sizeof(Mode) == 1 && sizeof(Icon) == 1 && sizeof(Side) == 1 && sizeof(Align) == 1 &&
                sizeof(Panel) == 1);
}

}  // namespace
}  // namespace tessivo
