#include "settings/file_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "../support/test_support.h"
#include "../text/language_scope.h"
#include "settings/file_comments.h"
#include "settings/file_reader.h"
#include "toml/toml.h"

namespace tessivo {
namespace {

using test::code;
using test::LanguageScope;

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The first field in which two records differ, for a readable failure.
std::string difference(const Settings& a, const Settings& b) {
  if (a.hotkey != b.hotkey) return "hotkey";
  if (a.language != b.language) return "language";
  if (a.autostart != b.autostart || a.autoupdate != b.autoupdate ||
      a.privacy_filter != b.privacy_filter || a.listening_sound != b.listening_sound)
    return "a flag";
  if (a.colors != b.colors) return "colors";
  if (!(a.width == b.width))
    return "width " + std::to_string(a.width) + " " + std::to_string(b.width);
  if (!(a.save == b.save)) return "save";
  if (!(a.panels == b.panels)) return "panels";
  if (a.buttons.size() != b.buttons.size()) return "the number of buttons";
  for (std::size_t i = 0; i < a.buttons.size(); ++i) {
    if (!(a.buttons[i] == b.buttons[i])) return "button " + std::to_string(i);
  }
  return "";
}

Settings read_back(const std::string& text) {
  auto read = read_settings_toml(text);
  EXPECT_TRUE(read.has_value()) << (read ? "" : read.error().text()) << text;
  return read ? *read : Settings{};
}

TEST(FileText, EnglishDefaultsAreTheGoldenFile) {
  LanguageScope english(0);
  const std::string golden =
      test::read_file(test::source_path("tests/settings/fixtures/settings-en.toml"));
  const Settings defaults = Settings::default_for(0);
  EXPECT_EQ(settings_file_text(defaults), golden);
  EXPECT_EQ(read_back(golden), defaults);
}

// Every line outside the keys and headers is a comment, so the file stays TOML.
void expect_only_comments_besides_keys(const std::string& text, std::string_view language) {
  for (const std::string& line : lines_of(text)) {
    const bool key = line.find(" = ") != std::string::npos && line[0] >= 'a' && line[0] <= 'z';
    const bool header = line == "[save]" || line == "[panels]" || line == "[[buttons]]";
    EXPECT_TRUE(line.empty() || line[0] == '#' || key || header) << language << ": " << line;
  }
}

TEST(FileText, GermanCommentsAndTheRecordReadsBack) {
  const Language de = code("de");
  LanguageScope german(de);
  Settings s = Settings::default_for(de);
  s.language = de;
  const std::string text = settings_file_text(s);
  for (std::string_view block : FILE_COMMENTS) {
    const std::string_view translated = translate(de, block);
    EXPECT_NE(translated, block);
    EXPECT_NE(text.find(std::string(translated) + "\n"), std::string::npos) << translated;
  }
  EXPECT_NE(text.find("language = \"de\"\n"), std::string::npos);
  EXPECT_NE(text.find("name = \"Google fragen\"\n"), std::string::npos);
  expect_only_comments_besides_keys(text, "de");
  EXPECT_EQ(read_back(text), s);
  test::write_file(test::output_dir() / "settings-de.toml", text);
}

TEST(FileText, EveryLanguageWritesValidTomlThatReadsBack) {
  for (std::size_t i = 0; i < kLanguageCount; ++i) {
    const auto language = static_cast<Language>(i);
    LanguageScope scope(language);
    Settings s = Settings::default_for(language);
    s.language = language;
    const std::string text = settings_file_text(s);
    expect_only_comments_besides_keys(text, LANGUAGES[i].code);
    EXPECT_TRUE(text.ends_with("\n"));
    EXPECT_EQ(text.find('\r'), std::string::npos);
    EXPECT_EQ(read_back(text), s) << LANGUAGES[i].code;
  }
}

TEST(QuoteTomlString, EscapesAndCharactersAsThemselves) {
  const struct {
    std::string_view text;
    std::string_view quoted;
  } cases[] = {
      {"", R"("")"},
      {R"(C:\Shots)", R"("C:\\Shots")"},
      {R"(say "hi")", R"("say \"hi\"")"},
      {"a\tb\nc\rd", R"("a\tb\nc\rd")"},
      {std::string_view("\0\x08\x1F\x7F", 4), R"("\u0000\u0008\u001F\u007F")"},
      {"\xC2\x80\xC2\x85\xC2\x9F\xC2\xA0", "\"\\u0080\\u0085\\u009F\xC2\xA0\""},
      {"é中😀", "\"é中😀\""},
      {"'''#[]{}=", "\"'''#[]{}=\""},
      {"\xFF", "\"\xEF\xBF\xBD\""},  // broken UTF-8 is written as U+FFFD
  };
  for (const auto& c : cases) EXPECT_EQ(quote_toml_string(c.text), c.quoted) << c.text;
}

TEST(WidthText, WholeNumbersPlainOthersShortestAndNeverAnExponent) {
  const struct {
    float width;
    std::string_view text;
  } cases[] = {
      {4, "4"},
      {12, "12"},
      {2.5f, "2.5"},
      {1.1f, "1.1"},
      {0.1f, "0.1"},
      {50.01f, "50.01"},
      {-0.0f, "-0"},
      {1e19f, "9999999980506447872"},
      {1e20f, "100000002004087734272.0"},                              // beyond 2^64: a float
      {7.038531e-26f, "0.00000000000000000000000007038530691851209"},  // read through a double
      {1e-7f, "0.0000001"},
      {std::numeric_limits<float>::max(), "340282346638528859811704183484516925440.0"},
      {-std::numeric_limits<float>::max(), "-340282346638528859811704183484516925440.0"},
      {18446744073709551616.0f, "18446744073709551616.0"},  // 2^64: beyond the integers
      {-9223372036854775808.0f, "-9223372036854775808"},    // -2^63: still an integer
      {std::numeric_limits<float>::infinity(), "inf"},
      {-std::numeric_limits<float>::infinity(), "-inf"},
      {std::numeric_limits<float>::quiet_NaN(), "nan"},
  };
  for (const auto& c : cases) EXPECT_EQ(width_text(c.width), c.text);
}

TEST(WidthText, ReadsBackAsTheSameFloatAcrossTheRange) {
  std::mt19937 random(7);
  for (int i = 0; i < 20000; ++i) {
    const float width = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
    if (std::isnan(width)) continue;
    const std::string text = width_text(width);
    ASSERT_EQ(text.find_first_of("eE"), std::string::npos) << text;
    auto read = read_settings_toml("width = " + text);
    ASSERT_TRUE(read) << text << "\n" << read.error().text();
    EXPECT_EQ(std::bit_cast<std::uint32_t>(read->width), std::bit_cast<std::uint32_t>(width))
        << text;
  }
}

// The key lines of the text, in order, without the comments and blank lines.
std::vector<std::string> key_lines(const std::string& text) {
  std::vector<std::string> keys;
  for (const std::string& line : lines_of(text)) {
    if (!line.empty() && line[0] != '#') keys.push_back(line);
  }
  return keys;
}

TEST(FileText, ValueFormsAndOptionalButtonLines) {
  LanguageScope english(0);
  Settings s = Settings::default_for(0);
  s.language = code("fil");
  s.colors = {};
  s.width = 2.5f;
  s.save.folder = R"(C:\Shots)";
  s.buttons = {{"Plain", Mode::ai, "", std::nullopt, std::nullopt},
               {"Empty \"key\"", Mode::chat, "p\tq", "", Icon::question}};
  const std::vector<std::string> expected = {
      R"(hotkey = "PrintScreen")",
      R"(language = "fil")",
      "autostart = false",
      "autoupdate = true",
      "privacy_filter = true",
      "listening_sound = true",
      "colors = []",
      "width = 2.5",
      "[save]",
      "ask = false",
      "copy = true",
      R"(folder = "C:\\Shots")",
      R"(name = "Screenshot {date} {time}")",
      "[panels]",
      R"(tools = { side = "bottom", align = "right" })",
      R"(queries = { side = "right", align = "bottom" })",
      R"(first = "tools")",
      "[[buttons]]",
      R"(name = "Plain")",
      R"(mode = "ai")",
      "[[buttons]]",
      R"(name = "Empty \"key\"")",
      R"(mode = "chat")",
      R"(prompt = "p\tq")",
      R"(key = "")",
      R"(icon = "question")",
  };
  const std::string text = settings_file_text(s);
  EXPECT_EQ(key_lines(text), expected);
  EXPECT_EQ(read_back(text), s);

  s.colors = {"#123456"};
  EXPECT_NE(settings_file_text(s).find("\ncolors = [\"#123456\"]\n\n"), std::string::npos);
}

TEST(FileText, AnEmptyButtonListIsWrittenAtTheTopLevel) {
  LanguageScope english(0);
  Settings s = Settings::default_for(0);
  s.buttons.clear();
  const std::string text = settings_file_text(s);
  EXPECT_NE(text.find("\nwidth = 4\n\nbuttons = []\n\n[save]\n"), std::string::npos) << text;
  EXPECT_TRUE(text.ends_with("\n\n" + std::string(FILE_COMMENTS[17]) + "\n"));
  EXPECT_TRUE(read_back(text).buttons.empty());
  EXPECT_EQ(read_back(text), s);
}

// Records with every enumeration value, empty and absent fields, and texts that need
// escaping, written and read back.
class RecordMaker {
 public:
  explicit RecordMaker(unsigned seed) : random_(seed) {}

  Settings make() {
    Settings s;
    s.hotkey = text();
    if (pick(3) > 0) s.language = static_cast<Language>(pick(kLanguageCount));
    s.autostart = pick(2);
    s.autoupdate = pick(2);
    s.privacy_filter = pick(2);
    s.listening_sound = pick(2);
    for (std::size_t n = pick(4); n > 0; --n) s.colors.push_back(text());
    s.width = width();
    s.save = {static_cast<bool>(pick(2)), static_cast<bool>(pick(2)), text(), text()};
    s.panels = {place(), place(), static_cast<Panel>(pick(2))};
    for (std::size_t n = pick(5); n > 0; --n) s.buttons.push_back(button());
    return s;
  }

 private:
  std::size_t pick(std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_);
  }

  std::string text() {
    static const char* const pieces[] = {
        "",         "PrintScreen",  "\"", "\\",     "\t",      "\n",     "\r\n",   "\x01", "\x7F",
        "\xC2\x85", "\xC2\xA0",     "é",  "中文",   "😀",       "'''",    "\"\"\"", "#",    "[x]",
        "a = b",    "\xE2\x80\xA8", " ",  "{date}", "\\u0041", "\x1B[0m"};
    std::string out;
    for (std::size_t n = pick(4); n > 0; --n) out += pieces[pick(std::size(pieces))];
    if (pick(8) == 0) out += std::string(1, '\0');
    return out;
  }

  float width() {
    static const float fixed[] = {4, 1, 50, 2.5f, 1.1f, 0.1f, 0, -3, 1e20f, 3.4e38f, 1e-40f};
    if (pick(2) == 0) return fixed[pick(std::size(fixed))];
    float w;
    do {
      w = std::bit_cast<float>(static_cast<std::uint32_t>(random_()));
    } while (std::isnan(w));
    return w;
  }

  Place place() { return {static_cast<Side>(pick(4)), static_cast<Align>(pick(4))}; }

  QueryButton button() {
    QueryButton b{text(), static_cast<Mode>(pick(4)), text(), std::nullopt, std::nullopt};
    if (pick(3) > 0) b.key = text();
    if (pick(3) > 0) b.icon = static_cast<Icon>(pick(4));
    return b;
  }

  std::mt19937 random_;
};

TEST(FileText, GeneratedRecordsReadBackEqual) {
  LanguageScope german(code("de"));
  RecordMaker maker(2024);
  bool modes[4] = {}, icons[4] = {}, sides[4] = {}, aligns[4] = {}, panels[2] = {};
  for (int i = 0; i < 400; ++i) {
    const Settings s = maker.make();
    for (const QueryButton& b : s.buttons) {
      modes[static_cast<int>(b.mode)] = true;
      if (b.icon) icons[static_cast<int>(*b.icon)] = true;
    }
    sides[static_cast<int>(s.panels.tools.side)] =
        aligns[static_cast<int>(s.panels.queries.align)] = true;
    panels[static_cast<int>(s.panels.first)] = true;
    const std::string text = settings_file_text(s);
    ASSERT_EQ(difference(read_back(text), s), "") << text;
  }
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(modes[i] && icons[i] && sides[i] && aligns[i]) << i;
  }
  EXPECT_TRUE(panels[0] && panels[1]);
}

}  // namespace
}  // namespace tessivo
