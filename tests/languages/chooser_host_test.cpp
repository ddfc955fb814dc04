// The chooser's "init" message, and the pages tier's fixtures built from it: a message that
// no longer equals its file is written there anew and the test fails, so that the change is
// looked at and committed with the page.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../support/test_support.h"
#include "../text/language_scope.h"
#include "languages/chooser.h"

namespace tessivo {
namespace {

using nlohmann::json;
using test::code;

void check_fixture(const std::string& name, const json& message) {
  const std::filesystem::path file = test::source_path("tests/pages/fixtures/" + name);
  const std::string wanted = message.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
  if (test::read_file(file) == wanted) return;
  test::write_file(file, wanted);
  ADD_FAILURE() << file << " changed and was written anew: look at the difference and commit it";
}

TEST(LanguagesInit, CarriesTheLanguagesTheirTextsAndTheWindowsLanguage) {
  const struct {
    const char* current;
    const char* windows;
    bool right_to_left;
  } cases[] = {
      {"en", "en", false},  {"de", "de", false}, {"ar", "fr", true},
      {"fil", "ja", false}, {"he", "he", true},
  };
  for (const auto& c : cases) {
    const json init = languages_init_message(code(c.current), code(c.windows));
    EXPECT_EQ(init["type"], "init");
    EXPECT_EQ(init["language"], c.current);
    EXPECT_EQ(init["windows"], c.windows);
    EXPECT_EQ(init["rightToLeft"], c.right_to_left) << c.current;
    EXPECT_EQ(init["un"], json({"en", "zh", "es", "ar", "fr", "ru"}));
    ASSERT_EQ(init["languages"].size(), kLanguageCount);
    for (std::size_t i = 0; i < kLanguageCount; ++i) {
      EXPECT_EQ(init["languages"][i],
                json({{"code", LANGUAGES[i].code}, {"native", LANGUAGES[i].native_name}}));
    }
    const json& texts = init["texts"];
    ASSERT_TRUE(texts.is_object());
    if (std::string(c.current) == "en") {
      EXPECT_TRUE(texts.empty());  // the page has its English texts itself
    } else {
      // The current language's own section, whatever the language the program speaks now.
      test::LanguageScope other(code("ru"));
      const Translations* table = translations_of(code(c.current));
      ASSERT_NE(table, nullptr);
      EXPECT_EQ(texts, table->sections.value("languages", json::object())) << c.current;
    }
  }
}

TEST(PageFixtures, LanguagesPage) {
  const struct {
    const char* name;
    const char* current;
    const char* windows;
  } fixtures[] = {
      {"languages-init-en.json", "en", "en"},       // Windows speaks a UN language
      {"languages-init-de.json", "de", "de"},       // "own" holds the Windows language
      {"languages-init-ar.json", "ar", "fr"},       // right to left
      {"languages-init-fil-ja.json", "fil", "ja"},  // the language in force, then Windows'
      {"languages-init-en-windows-he.json", "en", "he"},
  };
  for (const auto& f : fixtures) {
    check_fixture(f.name, languages_init_message(code(f.current), code(f.windows)));
  }
}

}  // namespace
}  // namespace tessivo
