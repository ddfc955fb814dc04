#include "text/text.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "language_scope.h"

namespace tessivo {
namespace {

using test::code;
using test::LanguageScope;

TEST(Translate, EnglishReturnsItsArgument) {
  for (const std::string_view text : {"Ask Google", "Screenshot {date} {time}", "", "no such"}) {
    const std::string_view out = translate(0, text);
    EXPECT_EQ(out.data(), text.data()) << text;  // the argument itself, not a copy
    EXPECT_EQ(out.size(), text.size());
  }
  LanguageScope english(0);
  EXPECT_FALSE(find_translation("Ask Google"));
  EXPECT_TRUE(translation_section("settings").is_object());
  EXPECT_TRUE(translation_section("settings").empty());
}

struct GermanCase {
  std::string_view english;
  std::string_view german;
};

TEST(Translate, GermanDefaults) {
  const Language de = code("de");
  const GermanCase cases[] = {
      {"Ask Google", "Google fragen"},
      {"Translate", "Übersetzen"},
      {"Search by image in Google", "Mit Bild bei Google suchen"},
      {"Screenshot {date} {time}", "Screenshot {date} {time}"},
      {"Pencil", "Stift"},
      {"a text the document lacks", "a text the document lacks"},
  };
  for (const auto& c : cases) EXPECT_EQ(translate(de, c.english), c.german) << c.english;
  const std::string_view prompt = translate(
      de, "Translate the text in the picture into English. Answer with the translation only.");
  EXPECT_NE(prompt.find("Deutsche"), std::string_view::npos) << prompt;
}

TEST(Translate, CurrentLanguageOverloadsAndSections) {
  LanguageScope german(code("de"));
  EXPECT_EQ(translate("Ask Google"), "Google fragen");
  EXPECT_EQ(find_translation("Ask Google"), std::optional<std::string_view>("Google fragen"));
  EXPECT_FALSE(find_translation("a text the document lacks"));
  // Every section but "program" is handed to pages; the program texts are not.
  EXPECT_TRUE(translation_section("installer").is_object());
  EXPECT_EQ(translation_section("installer").value("done", ""), "Fertig");
  EXPECT_TRUE(translation_section("program").empty());
  EXPECT_TRUE(translation_section("no such section").empty());
}

TEST(Translate, TranslatedTextsStayWhereTheyAre) {
  const std::string_view first = translate(code("ru"), "Ask Google");
  const std::string_view again = translate(code("ru"), "Ask Google");
  EXPECT_EQ(first, "Спросить Google");
  EXPECT_EQ(first.data(), again.data());
}

struct TagCase {
  std::string_view tag;
  std::string_view code;
};

TEST(Languages, FromWindowsTags) {
  const TagCase cases[] = {
      {"pt-BR", "pt"},  {"ZH_Hans", "zh"}, {"nn-NO", "nb"}, {"no", "nb"},
      {"tl-PH", "fil"}, {"fil-PH", "fil"}, {"en-US", "en"}, {"xx", "en"},
      {"", "en"},       {"DE", "de"},      {"-de", "en"},   {"et", "et"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LANGUAGES[language_from_tag(c.tag)].code, c.code) << "tag \"" << c.tag << "\"";
  }
}

TEST(Languages, FindByExactCode) {
  EXPECT_FALSE(find_language("auto"));
  EXPECT_FALSE(find_language("EN"));
  EXPECT_FALSE(find_language("en "));
  EXPECT_FALSE(find_language(""));
  EXPECT_EQ(find_language("et"), std::optional<Language>(49));
  EXPECT_EQ(find_language("en"), std::optional<Language>(0));
  EXPECT_EQ(find_language("fil"), std::optional<Language>(22));
}

TEST(Languages, RightToLeftExactlyForFour) {
  std::vector<std::string_view> rtl;
  for (Language i = 0; i < kLanguageCount; ++i) {
    if (is_right_to_left(i)) rtl.push_back(LANGUAGES[i].code);
  }
  EXPECT_EQ(rtl, (std::vector<std::string_view>{"ar", "ur", "fa", "he"}));
}

TEST(Languages, EveryTranslatedLanguageHasItsDocument) {
  EXPECT_TRUE(LANGUAGES[0].document.empty());
  for (Language i = 1; i < kLanguageCount; ++i) {
    EXPECT_EQ(LANGUAGES[i].document,
              "data/translations/" + std::string(LANGUAGES[i].code) + ".json");
  }
}

struct DocumentCase {
  const char* name;
  std::string_view document;
  bool loads;
  std::size_t program_texts;
  std::vector<std::string> sections;
};

TEST(LoadTranslations, BrokenDocumentsGiveNoTable) {
  const DocumentCase cases[] = {
      {"not json", R"({"program": {"Ask Google": "Google fragen")", false, 0, {}},
      {"empty text", "", false, 0, {}},
      {"an array", R"([{"program": {}}])", false, 0, {}},
      {"a string", R"("program")", false, 0, {}},
      {"bad utf-8", "{\"program\": {\"a\": \"\xff\"}}", false, 0, {}},
      {"program not an object",
       R"({"program": ["a"], "guide": {"start": "Los"}})",
       true,
       0,
       {"guide"}},
      {"no program", R"({"keys": {"title": "T"}})", true, 0, {"keys"}},
      {"non-strings skipped",
       R"({"program": {"a": "b", "n": 3, "o": {}, "z": null}})",
       true,
       1,
       {}},
      {"duplicate key: the later wins",
       R"({"program": {"a": "first", "a": "second"}})",
       true,
       1,
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto loaded = load_translations(c.document);
    ASSERT_EQ(loaded.has_value(), c.loads);
    if (!loaded) continue;
    EXPECT_EQ(loaded->program.size(), c.program_texts);
    std::vector<std::string> sections;
    for (const auto& [name, _] : loaded->sections.items()) sections.push_back(name);
    EXPECT_EQ(sections, c.sections);
  }
  EXPECT_EQ(load_translations(R"({"program": {"a": "first", "a": "second"}})")->program.at("a"),
            "second");
}

TEST(LoadTranslations, CollectsOnlyStrings) {
  TextMap map;
  map.emplace("a", "old");
  collect_program_texts(nlohmann::json::parse(R"({"a": "new", "b": "B", "c": 1})"), map);
  EXPECT_EQ(map.size(), 2u);
  EXPECT_EQ(map.at("a"), "new");
  EXPECT_EQ(map.at("b"), "B");
}

TEST(TranslationsOf, EnglishHasNoTable) { EXPECT_EQ(translations_of(0), nullptr); }

bool translations_of_built(Language language) { return text_hooks::document_parses(language) != 0; }

// Latvian is touched by no other test of this executable, so its slot is still unbuilt
// (unless the test is repeated within one process).
TEST(TranslationsOf, SixteenFirstCallersParseOnce) {
  const Language lv = code("lv");
  if (translations_of_built(lv)) GTEST_SKIP() << "the Latvian slot is already built";
  constexpr int kThreads = 16;
  std::atomic<int> waiting{0};
  std::atomic<bool> go{false};
  std::vector<const Translations*> seen(kThreads);
  std::vector<std::string_view> texts(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      waiting.fetch_add(1);
      while (!go.load()) std::this_thread::yield();
      texts[i] = translate(lv, "Ask Google");
      seen[i] = translations_of(lv);
    });
  }
  while (waiting.load() < kThreads) std::this_thread::yield();
  go.store(true);
  for (auto& t : threads) t.join();
  EXPECT_EQ(text_hooks::document_parses(lv), 1u);
  ASSERT_NE(seen[0], nullptr);
  for (int i = 1; i < kThreads; ++i) {
    EXPECT_EQ(seen[i], seen[0]);
    EXPECT_EQ(texts[i].data(), texts[0].data());
  }
  translate(lv, "Translate");
  EXPECT_EQ(text_hooks::document_parses(lv), 1u);
}

}  // namespace
}  // namespace tessivo
