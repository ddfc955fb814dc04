// The guide presentation's script carries data of the program that no page message brings:
// the 50 languages with their own names. Its copy in pages/clip/languages.json is written
// from the language table here, so it never drifts from it by hand.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "../support/test_support.h"
#include "base/embedded.h"
#include "text/page_texts.h"
#include "text/text.h"

namespace tessivo {
namespace {

TEST(ClipLanguages, TheCheckedInFileIsTheLanguageTable) {
  const auto path = test::source_path("pages/clip/languages.json");
  const std::string wanted = language_list(0, kLanguageCount).dump(2) + "\n";
  const std::string found = test::read_file(path);
  if (found != wanted) {
    test::write_file(path, wanted);
    FAIL() << path.string()
           << " did not hold the language table and is written anew: build again and commit it";
  }
}

TEST(ClipScript, TheEmbeddedScriptIsTheBuildFoldersFileWithItsData) {
  const auto embedded_script = embedded::find("pages/clip.js");
  ASSERT_TRUE(embedded_script.has_value());
  EXPECT_EQ(*embedded_script,
            test::read_file(std::filesystem::path(TESSIVO_BINARY_DIR) / "pages" / "clip.js"));
  EXPECT_FALSE(embedded::find("pages/clip/player.js").has_value());
  const auto terms = embedded::find("pages/guide/terms.json");
  ASSERT_TRUE(terms.has_value());
  for (const std::string_view part : {*terms, *embedded::find("pages/shared/flags.js")}) {
    std::string_view trimmed = part.substr(0, part.find_last_not_of(" \n") + 1);
    EXPECT_NE(embedded_script->find(trimmed), std::string_view::npos);
  }
  EXPECT_NE(embedded_script->find(language_list(0, kLanguageCount).dump(2)),
            std::string_view::npos);
}

}  // namespace
}  // namespace tessivo
