#include "settings/file_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../text/language_scope.h"
#include "settings/validation.h"

namespace tessivo {
namespace {

using test::code;
using test::LanguageScope;

// The message of a reading error, or a note that reading succeeded.
std::string message_of(std::string_view text) {
  auto read = read_settings_toml(text);
  return read ? "(read without fault)" : read.error().message;
}

std::string error_text(std::string_view text) {
  auto read = read_settings_toml(text);
  return read ? "(read without fault)" : read.error().text();
}

Settings read_ok(std::string_view text) {
  auto read = read_settings_toml(text);
  EXPECT_TRUE(read.has_value()) << (read ? "" : read.error().text());
  return read ? *read : Settings{};
}

// The place's bytes in the text.
std::string_view place_of(std::string_view text) {
  const auto read = read_settings_toml(text);
  if (read || !read.error().place) return "(no place)";
  const toml::Range r = *read.error().place;
  return text.substr(r.begin, r.size());
}

TEST(ErrorText, TheTwoLineExample) {
  EXPECT_EQ(error_text("autostart = false\nwidth = true"),
            "TOML parse error at line 2, column 9\n"
            "  |\n"
            "2 | width = true\n"
            "  |         ^^^^\n"
            "invalid type: boolean `true`, expected f32\n");
}

TEST(ErrorText, BarIndentFollowsTheDigitsOfTheLine) {
  const std::string six(6, '\n');
  EXPECT_EQ(error_text(six + "hotkey = 1\n"),
            "TOML parse error at line 7, column 10\n"
            "  |\n"
            "7 | hotkey = 1\n"
            "  |          ^\n"
            "invalid type: integer `1`, expected a string\n");
  const std::string eleven = "# a\n# b\n\n\n\n\n\n\n\n\n\n";
  EXPECT_EQ(error_text(eleven + "autostart = \"yes\"\n"),
            "TOML parse error at line 12, column 13\n"
            "   |\n"
            "12 | autostart = \"yes\"\n"
            "   |             ^^^^^\n"
            "invalid type: string \"yes\", expected a boolean\n");
}

TEST(ErrorText, ColumnsCountCharactersAndCaretsStopAtTheLineEnd) {
  // The 5 stands at byte 16 but is the 16th character: é is two bytes.
  EXPECT_EQ(error_text("colors = [\"é\", 5]"),
            "TOML parse error at line 1, column 16\n"
            "  |\n"
            "1 | colors = [\"é\", 5]\n"
            "  |                ^\n"
            "invalid type: integer `5`, expected a string\n");
  // A table spanning lines is underlined up to its line's end.
  EXPECT_EQ(error_text("[[buttons]]\nmode = \"ai\"\n"),
            "TOML parse error at line 1, column 1\n"
            "  |\n"
            "1 | [[buttons]]\n"
            "  | ^^^^^^^^^^^\n"
            "missing field `name`\n");
}

TEST(ErrorText, CarriageReturnsStayInTheExcerpt) {
  const std::string lf = error_text("autostart = false\nwidth = true\n");
  const std::string crlf = error_text("autostart = false\r\nwidth = true\r\n");
  EXPECT_EQ(crlf,
            "TOML parse error at line 2, column 9\n"
            "  |\n"
            "2 | width = true\r\n"
            "  |         ^^^^\n"
            "invalid type: boolean `true`, expected f32\n");
  EXPECT_EQ(lf.substr(0, lf.find('\n')), crlf.substr(0, crlf.find('\n')));
}

TEST(ErrorText, SyntaxErrorsKeepTheReadersMessageAndPlace) {
  const std::string text = error_text("a = 1\nhotkey = \"x\"\nhotkey = \"y\"\n");
  EXPECT_TRUE(text.starts_with("TOML parse error at line 3, column 1\n")) << text;
  EXPECT_TRUE(text.ends_with("\nduplicate key\n")) << text;
  EXPECT_EQ(message_of("[save]\nask = true\n[save]\n"), "duplicate key");
  EXPECT_EQ(message_of("width = 18446744073709551616"), "integer number overflowed");
  EXPECT_EQ(place_of("width = 18446744073709551616"), "18446744073709551616");
  EXPECT_EQ(message_of("width = 1e400"), "floating-point number overflowed");
  // An error at the very end of the text.
  const std::string at_end = error_text("hotkey = ");
  EXPECT_TRUE(at_end.starts_with("TOML parse error at line 1, column 10\n")) << at_end;
  EXPECT_NE(at_end.find("\n  |          ^\n"), std::string::npos) << at_end;
}

TEST(ErrorText, WithoutAPlaceTheKeysFollowTheMessage) {
  const SettingsFileError e{"missing field `name`", std::nullopt, {"buttons", "name"}, "x"};
  EXPECT_EQ(e.text(), "missing field `name`\nin `buttons.name`\n");
  EXPECT_EQ((SettingsFileError{"m", std::nullopt, {}, ""}.text()), "m\n");
  // An empty document: line 1, column place + 1.
  EXPECT_EQ((SettingsFileError{"m", toml::Range{0, 0}, {}, ""}.text()),
            "TOML parse error at line 1, column 1\n  |\n1 | \n  | ^\nm\n");
}

TEST(Reading, KeysAreExaminedInByteOrderAndSyntaxComesFirst) {
  const std::string text =
      "# line 1\n"
      "width = true\n"
      "\n\n\n\n\n\n"
      "hotkey = 5\n";
  EXPECT_EQ(message_of(text), "invalid type: integer `5`, expected a string");
  EXPECT_TRUE(error_text(text).starts_with("TOML parse error at line 9,")) << error_text(text);
  const std::string broken = text + std::string(10, '\n') + "= oops\n";
  EXPECT_TRUE(error_text(broken).starts_with("TOML parse error at line 20,")) << error_text(broken);
  // Inside a table too: [save] name before folder.
  EXPECT_EQ(message_of("[save]\nname = 1\nfolder = 2\n"),
            "invalid type: integer `2`, expected a string");
}

TEST(Reading, EmptyAndCommentOnlyTextsGiveTheDefaults) {
  for (const char* text : {"", "# nothing\n\n   # at all\r\n"}) {
    LanguageScope german(code("de"));
    EXPECT_EQ(read_ok(text), Settings::default_for(code("de")));
    EXPECT_TRUE(parse_settings(text).has_value());
    EXPECT_FALSE(file_sets_language(text));
  }
}

TEST(Reading, Language) {
  EXPECT_EQ(read_ok("language = \"auto\"").language, std::nullopt);
  EXPECT_EQ(read_ok("language = \"en\"").language, std::optional<Language>(0));
  EXPECT_EQ(read_ok("language = 'fil'").language, std::optional<Language>(code("fil")));
  const std::string wanted = ", expected \"auto\" or a language's code, such as \"en\"";
  EXPECT_EQ(message_of("language = \"EN\""), "invalid value: string \"EN\"" + wanted);
  EXPECT_EQ(place_of("language = \"EN\""), "\"EN\"");
  for (const char* bad : {"language = \"de-DE\"", "language = \" de\"", "language = \"Auto\""}) {
    EXPECT_TRUE(message_of(bad).starts_with("invalid value: string ")) << bad;
  }
  EXPECT_EQ(message_of("language = 5"), "invalid type: integer `5`, expected a string");

  EXPECT_TRUE(file_sets_language("language = \"auto\""));
  EXPECT_TRUE(file_sets_language("language = \"EN\""));
  EXPECT_TRUE(file_sets_language("language = 5\nwidth = 0"));
  EXPECT_FALSE(file_sets_language("[save]\nlanguage = \"en\""));
  EXPECT_FALSE(file_sets_language("language: en"));
  EXPECT_FALSE(file_sets_language("language = \"en\"\nlanguage = \"de\""));
}

TEST(ParseLanguage, AutoCodesAndTheInvalidValue) {
  EXPECT_EQ(parse_language("auto").value(), std::nullopt);
  EXPECT_EQ(parse_language("zh").value(), find_language("zh"));
  for (std::size_t i = 0; i < kLanguageCount; ++i) {
    EXPECT_EQ(parse_language(LANGUAGES[i].code).value(), std::optional<Language>(i));
  }
  EXPECT_EQ(parse_language("").error().text(),
            "invalid value: string \"\", expected \"auto\" or a language's code, such as \"en\"");
}

TEST(Reading, UnknownKeysAreRefusedAtEveryLevelAtTheKey) {
  const struct {
    const char* text;
    const char* message;
    const char* place;
  } cases[] = {
      {"hotkey = \"x\"\ncolour = 1",
       "unknown field `colour`, expected one of `hotkey`, `language`, `autostart`, `autoupdate`, "
       "`privacy_filter`, `listening_sound`, `colors`, `width`, `save`, `panels`, `buttons`",
       "colour"},
      {"[save]\n'Ask' = true",
       "unknown field `Ask`, expected one of `ask`, `copy`, `folder`, `name`", "'Ask'"},
      {"panels.second = 1", "unknown field `second`, expected one of `tools`, `queries`, `first`",
       "second"},
      {"[panels]\ntools = { side = \"top\", align = \"left\", gap = 2 }",
       "unknown field `gap`, expected `side` or `align`", "gap"},
      {"[[buttons]]\nname = \"n\"\nhint = \"h\"",
       "unknown field `hint`, expected one of `name`, `mode`, `prompt`, `key`, `icon`", "hint"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(message_of(c.text), c.message) << c.text;
    EXPECT_EQ(place_of(c.text), c.place) << c.text;
  }
}

TEST(Reading, Places) {
  EXPECT_EQ(message_of("[panels]\ntools = { side = \"top\" }"), "missing field `align`");
  EXPECT_EQ(place_of("[panels]\ntools = { side = \"top\" }"), "{ side = \"top\" }");
  EXPECT_EQ(message_of("[panels]\ntools = {}"), "missing field `side`");
  EXPECT_EQ(message_of("[panels.queries]\n"), "missing field `side`");
  EXPECT_EQ(place_of("[panels.queries]\n"), "[panels.queries]");
  EXPECT_EQ(read_ok("[panels.tools]\nalign = \"top\"\nside = \"left\"").panels.tools,
            (Place{Side::left, Align::top}));
  // Read without fault; validation decides about the ends.
  EXPECT_EQ(read_ok("panels = { tools = { side = \"left\", align = \"left\" } }").panels.tools,
            (Place{Side::left, Align::left}));
}

TEST(Reading, ButtonDefaultsAndTheRequiredName) {
  const Settings s = read_ok("[[buttons]]\nname = \"Only\"\n");
  ASSERT_EQ(s.buttons.size(), 1u);
  EXPECT_EQ(s.buttons[0], (QueryButton{"Only", Mode::ai, "", std::nullopt, std::nullopt}));
  EXPECT_EQ(message_of("[[buttons]]\nname = \"a\"\n[[buttons]]\nmode = \"chat\"\n"),
            "missing field `name`");
  EXPECT_EQ(place_of("[[buttons]]\nname = \"a\"\n[[buttons]]\nmode = \"chat\"\n"), "[[buttons]]");
  EXPECT_EQ(place_of("buttons = [{ name = \"a\" }, { key = \"K\" }]"), "{ key = \"K\" }");
  EXPECT_EQ(read_ok("[[buttons]]\nname = \"\"\nkey = \"\"\n").buttons[0].key, std::string());
}

TEST(Reading, Enumerations) {
  const std::string modes = "one of `ai`, `chat`, `answer`, `images`";
  const struct {
    const char* value;
    std::string message;
  } failures[] = {
      {"\"AI\"", "unknown variant `AI`, expected " + modes},
      {"\" chat\"", "unknown variant ` chat`, expected " + modes},
      {"1", "wanted string or table"},
      {"true", "wanted string or table"},
      {"[\"chat\"]", "wanted string or table"},
      {"1979-05-27", "wanted string or table"},
      {"{}", "wanted exactly 1 element, found 0 elements"},
      {"{ chat = {}, ai = {} }", "wanted exactly 1 element, more than 1 element"},
      {"{ Chat = {} }", "unknown variant `Chat`, expected " + modes},
      {"{ chat = { a = 1 } }", "expected empty table"},
      {"{ chat = [1] }", "expected empty array"},
      {"{ chat = \"x\" }", "expected table, found string"},
      {"{ chat = 1 }", "expected table, found integer"},
      {"{ chat = 1.5 }", "expected table, found float"},
      {"{ chat = false }", "expected table, found boolean"},
      {"{ chat = 07:32:00 }", "expected table, found datetime"},
  };
  for (const auto& f : failures) {
    const std::string text = std::string("[[buttons]]\nname = \"n\"\nmode = ") + f.value + "\n";
    EXPECT_EQ(message_of(text), f.message) << f.value;
    EXPECT_EQ(place_of(text), f.value) << f.value;
  }
  EXPECT_EQ(message_of("[panels]\nfirst = \"both\""),
            "unknown variant `both`, expected `tools` or `queries`");
  EXPECT_EQ(message_of("[[buttons]]\nname = \"n\"\nicon = \"star\""),
            "unknown variant `star`, expected one of `google`, `translate`, `images`, `question`");

  const auto mode_of = [](std::string_view value) {
    return read_ok("[[buttons]]\nname = \"n\"\nmode = " + std::string(value)).buttons.at(0).mode;
  };
  EXPECT_EQ(mode_of("{ chat = {} }"), Mode::chat);
  EXPECT_EQ(mode_of("{ images = [] }"), Mode::images);
  EXPECT_EQ(mode_of("'answer'"), Mode::answer);
  EXPECT_EQ(read_ok("[[buttons]]\nname = \"n\"\n[buttons.icon]\nquestion = {}\n").buttons[0].icon,
            Icon::question);
  EXPECT_EQ(read_ok("[panels]\nfirst = { queries = {} }").panels.first, Panel::queries);
}

TEST(Reading, ValueKinds) {
  EXPECT_EQ(read_ok("width = 3").width, 3.0f);
  EXPECT_EQ(read_ok("width = 2.5").width, 2.5f);
  EXPECT_EQ(read_ok("width = -16").width, -16.0f);
  EXPECT_EQ(read_ok("width = 0x10").width, 16.0f);
  EXPECT_EQ(read_ok("width = 9223372036854775808").width, 9223372036854775808.0f);  // 2^63
  EXPECT_EQ(read_ok("width = 16777217").width, 16777216.0f);  // the nearest float
  EXPECT_EQ(read_ok("width = 1e300").width, std::numeric_limits<float>::infinity());
  EXPECT_TRUE(std::isnan(read_ok("width = nan").width));
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"width = \"3\"", "invalid type: string \"3\", expected f32"},
      {"autostart = \"true\"", "invalid type: string \"true\", expected a boolean"},
      {"colors = \"#FFFFFF\"", "invalid type: string \"#FFFFFF\", expected a sequence"},
      {"colors = [\"#FFFFFF\", true]", "invalid type: boolean `true`, expected a string"},
      {"buttons = \"x\"", "invalid type: string \"x\", expected a sequence"},
      {"buttons = [1]", "invalid type: integer `1`, expected struct QueryButton"},
      {"[buttons]\nname = \"n\"", "invalid type: map, expected a sequence"},
      {"save = 1", "invalid type: integer `1`, expected struct Save"},
      {"panels = false", "invalid type: boolean `false`, expected struct Panels"},
      {"panels.tools = \"bottom\"", "invalid type: string \"bottom\", expected struct Place"},
      {"width = []", "invalid type: sequence, expected f32"},
      {"width = {}", "invalid type: map, expected f32"},
      {"hotkey = 2.0", "invalid type: floating point `2.0`, expected a string"},
      {"hotkey = -0.0", "invalid type: floating point `-0.0`, expected a string"},
      {"hotkey = 1e20",
       "invalid type: floating point `100000000000000000000.0`, expected a string"},
      {"hotkey = 0.000125", "invalid type: floating point `0.000125`, expected a string"},
      {"hotkey = -inf", "invalid type: floating point `-inf`, expected a string"},
      {"hotkey = nan", "invalid type: floating point `NaN`, expected a string"},
      {"hotkey = -9223372036854775808",
       "invalid type: integer `-9223372036854775808`, expected a string"},
      {"hotkey = 18446744073709551615",
       "invalid type: integer `18446744073709551615`, expected a string"},
      {"width = \"a\\\"b\\\\c\\td\\u0001\\u0000\\u0085é\"",
       "invalid type: string \"a\\\"b\\\\c\\td\\u{1}\\0\\u{85}é\", expected f32"},
      {"hotkey = 1979-05-27T07:32:00Z",
       "invalid type: datetime `1979-05-27T07:32:00Z`, expected a string"},
  };
  for (const auto& c : cases) EXPECT_EQ(message_of(c.text), c.message) << c.text;
  EXPECT_EQ(place_of("hotkey = 1979-05-27T07:32:00Z"), "1979-05-27T07:32:00Z");
  EXPECT_EQ(place_of("colors = [\"#FFFFFF\", true]"), "true");
}

TEST(Reading, ListsAndMissingKeysTakeTheCurrentLanguage) {
  EXPECT_TRUE(read_ok("buttons = []").buttons.empty());
  EXPECT_TRUE(read_ok("colors = []").colors.empty());
  LanguageScope russian(code("ru"));
  const Settings s = read_ok("[save]\nask = true\n");
  EXPECT_EQ(s.buttons, Settings::default_for(code("ru")).buttons);
  EXPECT_EQ(s.save.name, "Снимок экрана {date} {time}");
  EXPECT_TRUE(s.save.ask);
  EXPECT_TRUE(s.save.copy);
}

TEST(Reading, RecordsWrittenAsArrays) {
  const Settings s = read_ok("save = [true]");
  EXPECT_EQ(s.save, (Save{true, true, "", "Screenshot {date} {time}"}));
  EXPECT_EQ(read_ok("save = [false, false, 'D:\\x', 'n', 'beyond']").save,
            (Save{false, false, "D:\\x", "n"}));
  EXPECT_EQ(read_ok("panels = [[\"top\", \"left\"], [\"left\", \"top\", 9], \"queries\"]").panels,
            (Panels{{Side::top, Align::left}, {Side::left, Align::top}, Panel::queries}));
  EXPECT_EQ(message_of("[panels]\ntools = [\"bottom\"]"),
            "invalid length 1, expected struct Place with 2 elements");
  EXPECT_EQ(place_of("[panels]\ntools = [\"bottom\"]"), "[\"bottom\"]");
  // An element is read before the length is judged.
  EXPECT_EQ(message_of("[panels]\ntools = [5]"), "wanted string or table");
  EXPECT_EQ(read_ok("buttons = [[\"n\", \"chat\", \"p\", \"K\"]]").buttons.at(0),
            (QueryButton{"n", Mode::chat, "p", "K", std::nullopt}));
  EXPECT_EQ(message_of("buttons = [[]]"),
            "invalid length 0, expected struct QueryButton with 5 elements");
  EXPECT_EQ(message_of("save = [1]"), "invalid type: integer `1`, expected a boolean");
  EXPECT_EQ(place_of("save = [true, 1]"), "1");
}

TEST(ParseSettings, ValidationFollowsAFaultlessReading) {
  LanguageScope english(0);
  const auto width_zero = parse_settings("width = 0");
  ASSERT_FALSE(width_zero);
  EXPECT_EQ(width_zero.error().text(), "width: the width must be from 1 to 50.");
  const auto big = parse_settings("width = 9223372036854775808");
  ASSERT_FALSE(big);
  EXPECT_EQ(big.error().text(), "width: the width must be from 1 to 50.");
  const auto located = parse_settings("width = true");
  ASSERT_FALSE(located);
  EXPECT_TRUE(located.error().text().starts_with("TOML parse error at line 1, column 9\n"));
  const auto good = parse_settings("hotkey = \"Ctrl+~\"\n[save]\nfolder = 'C:\\Shots'\n");
  ASSERT_TRUE(good);
  EXPECT_EQ(good->hotkey, "Ctrl+~");
  EXPECT_EQ(good->save.folder, "C:\\Shots");
}

}  // namespace
}  // namespace tessivo
