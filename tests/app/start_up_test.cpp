#include "app/start_up.h"

#include <gtest/gtest.h>

#include "../text/language_scope.h"
#include "base/utf.h"
#include "settings/file_reader.h"
#include "settings/file_text.h"
#include "settings_fakes.h"

namespace tessivo {
namespace {

using test::CallLog;
using test::code;
using test::LanguageScope;
namespace fs = std::filesystem;

TEST(InstallerLanguage, MatchesTheCodesExactly) {
  const struct {
    std::u16string units;
    std::optional<Language> language;
  } cases[] = {
      {u"de", code("de")},
      {u"fil", code("fil")},
      {std::u16string(u"pt\0xx", 5), code("pt")},  // up to the first NUL
      {u"DE", std::nullopt},
      {u"de-DE", std::nullopt},
      {u"de ", std::nullopt},
      {u"", std::nullopt},
      {u"xx", std::nullopt},
      {std::u16string(1, u'\xD800') + u"de", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(installer_language_of(c.units), c.language) << to_utf8(c.units);
  }
}

class StartUp : public ::testing::Test {
 protected:
  StartupSettings run(std::optional<Language> installer = std::nullopt) {
    log_.clear();
    StartupInputs in;
    in.path = path_;
    in.file_was_missing = files_.facts(path_).state == FileFacts::State::missing;
    in.guessed_language = current_language.load();
    in.installer_language = installer;
    in.autostart_in_registry = [this] { return registry_autostart_; };
    return settings_at_start(files_, in);
  }
  std::string file() const { return files_.bytes(path_); }

  LanguageScope language_{0};
  test::FakeClock clock_;
  CallLog log_;
  test::FakeFiles files_{clock_, log_};
  fs::path path_ = fs::path("Roaming") / "Tessivo" / "settings.toml";
  bool registry_autostart_ = true;
};

TEST_F(StartUp, TheFirstFileHasTheDefaultsAndTheRegistrysAutostart) {
  const StartupSettings got = run();
  Settings expected = Settings::default_for(0);
  expected.autostart = true;
  EXPECT_EQ(file(), settings_file_text(expected));
  EXPECT_EQ(got.settings, expected);
  EXPECT_EQ(got.error, std::nullopt);
  EXPECT_FALSE(got.file_sets_no_language);
  EXPECT_EQ(got.mtime, files_.facts(path_).modified);
  EXPECT_EQ(log_, (CallLog{"folders Tessivo", "create settings.toml", "read settings.toml"}));
}

TEST_F(StartUp, TheInstallersLanguageRewritesTheFirstFileThroughItsSibling) {
  const StartupSettings got = run(code("de"));
  EXPECT_EQ(log_, (CallLog{"folders Tessivo", "create settings.toml", "read settings.toml",
                           "write settings.toml.new", "move settings.toml.new settings.toml"}));
  EXPECT_EQ(got.settings.language, code("de"));
  EXPECT_EQ(current_language.load(), code("de"));
  EXPECT_EQ(file(), settings_file_text(got.settings));  // in German
  std::string english;
  {
    LanguageScope scope(0);
    english = settings_file_text(got.settings);
  }
  EXPECT_NE(file(), english);
  EXPECT_EQ(got.error, std::nullopt);
}

TEST_F(StartUp, AFileThatSetsALanguageKeepsItAndIsNotWritten) {
  files_.save(path_, "language = \"fr\"\n");
  const StartupSettings got = run(code("de"));
  EXPECT_EQ(got.settings.language, code("fr"));
  EXPECT_EQ(current_language.load(), code("fr"));
  EXPECT_EQ(file(), "language = \"fr\"\n");
  EXPECT_FALSE(got.file_sets_no_language);
  EXPECT_EQ(log_, (CallLog{"read settings.toml", "read settings.toml"}));
}

TEST_F(StartUp, AFileWithoutALanguageOpensTheChooserAndTakesTheInstallersLanguage) {
  files_.save(path_, "width = 6\n");
  StartupSettings got = run();
  EXPECT_TRUE(got.file_sets_no_language);
  EXPECT_EQ(file(), "width = 6\n");
  EXPECT_EQ(got.settings.language, std::nullopt);

  got = run(code("uk"));
  EXPECT_EQ(got.settings.language, code("uk"));
  EXPECT_EQ(got.settings.width, 6);
  EXPECT_FALSE(got.file_sets_no_language);  // the rewritten file sets it
  EXPECT_EQ(file(), settings_file_text(got.settings));
}

TEST_F(StartUp, TheInstallersLanguageEqualToTheGuessChangesNothing) {
  LanguageScope italian(code("it"));
  files_.save(path_, "width = 6\n");
  const StartupSettings got = run(code("it"));
  EXPECT_EQ(file(), "width = 6\n");
  EXPECT_EQ(got.settings.language, std::nullopt);
  EXPECT_EQ(current_language.load(), code("it"));
}

TEST_F(StartUp, AFileWithAMistakeStaysAsItIsAndTheDefaultsAreInForce) {
  const std::string broken = "hotkey = \"F9\"\nwidth = true\n";
  files_.save(path_, broken);
  const StartupSettings got = run(code("de"));
  EXPECT_EQ(file(), broken);
  EXPECT_EQ(got.settings, Settings::default_for(0));
  ASSERT_TRUE(got.error);
  EXPECT_EQ(got.error->rfind("TOML parse error at line 2, column 9\n", 0), 0u) << *got.error;
  EXPECT_EQ(got.file_mistake, got.error);  // nothing may write over it
  EXPECT_TRUE(got.file_sets_no_language);
  EXPECT_EQ(current_language.load(), 0);
  EXPECT_EQ(log_, (CallLog{"read settings.toml", "read settings.toml"}));
}

TEST_F(StartUp, AFileThatIsNotUtf8IsAMistake) {
  files_.save(path_, "width = 6 # \xFF\n");
  const StartupSettings got = run();
  EXPECT_EQ(got.error, "stream did not contain valid UTF-8");
  EXPECT_EQ(got.file_mistake, got.error);
  EXPECT_FALSE(got.file_sets_no_language);  // a failed read gives false
  EXPECT_EQ(file(), "width = 6 # \xFF\n");
}

TEST_F(StartUp, AFileWhoseMetadataCannotBeReadIsNeitherCreatedNorTouched) {
  files_.save(path_, "width = 6\n");
  files_.unreadable.insert(path_);
  const StartupSettings got = run();
  EXPECT_EQ(got.error, "Access is denied. (os error 5)");
  EXPECT_EQ(got.file_mistake, got.error);
  EXPECT_EQ(got.settings, Settings::default_for(0));
  EXPECT_EQ(got.mtime, std::nullopt);
  files_.unreadable.clear();
  EXPECT_EQ(file(), "width = 6\n");
  EXPECT_EQ(log_, (CallLog{"read settings.toml", "read settings.toml"}));
}

TEST_F(StartUp, AFirstFileThatCannotBeWrittenLeavesTheDefaults) {
  const struct {
    const char* name;
    bool folder_fails;
  } cases[] = {{"folder", true}, {"file", false}};
  for (const auto& c : cases) {
    files_.entries.clear();
    files_.folder_error.reset();
    files_.write_error.reset();
    const Error denied = Error::os(5, "Access is denied.");
    (c.folder_fails ? files_.folder_error : files_.write_error) = denied;
    const StartupSettings got = run(code("de"));
    EXPECT_EQ(got.error, "Couldn't write " + path_.string() + ": Access is denied. (os error 5).")
        << c.name;
    EXPECT_EQ(got.file_mistake, std::nullopt) << c.name;          // no file to keep
    EXPECT_EQ(got.settings, Settings::default_for(0)) << c.name;  // autostart false
    EXPECT_FALSE(got.file_sets_no_language) << c.name;
    EXPECT_EQ(current_language.load(), 0) << c.name;
  }
}

TEST_F(StartUp, AFileThatAppearsMeanwhileIsReadNotReplaced) {
  // Missing when start-up looked, there when the first file is created.
  StartupInputs in;
  in.path = path_;
  in.file_was_missing = true;
  in.guessed_language = 0;
  in.autostart_in_registry = [] { return false; };
  struct Appearing : test::FakeFiles {
    using FakeFiles::FakeFiles;
    FileFacts facts(const fs::path& file) override {
      if (!looked) {
        looked = true;
        return {FileFacts::State::missing, std::nullopt};
      }
      return FakeFiles::facts(file);
    }
    bool looked = false;
  } files(clock_, log_);
  files.save(path_, "width = 12\n");
  const StartupSettings got = settings_at_start(files, in);
  EXPECT_EQ(files.bytes(path_), "width = 12\n");
  EXPECT_EQ(got.settings.width, 12);
  EXPECT_FALSE(got.file_sets_no_language);
}

TEST_F(StartUp, AFailedRewriteAfterTheHandOverKeepsTheAdoptedSettings) {
  files_.save(path_, "width = 6\n");
  files_.move_error = Error::os(32, "The process cannot access the file.");
  const StartupSettings got = run(code("de"));
  EXPECT_EQ(got.settings.language, code("de"));
  EXPECT_EQ(current_language.load(), code("de"));
  ASSERT_TRUE(got.error);
  EXPECT_EQ(file(), "width = 6\n");
  EXPECT_TRUE(got.file_sets_no_language);
}

}  // namespace
}  // namespace tessivo
