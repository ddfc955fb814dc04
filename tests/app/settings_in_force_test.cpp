#include "app/settings_in_force.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "../text/language_scope.h"
#include "settings/file_text.h"
#include "settings_fakes.h"

namespace tessivo {
namespace {

using test::CallLog;
using test::code;
using test::FakeClock;
using test::FakeHost;
using test::LanguageScope;
namespace fs = std::filesystem;

constexpr std::uint16_t kPrintScreen = 44;
constexpr std::uint16_t kS = 'S';
constexpr std::uint16_t kF9 = 120;

class SettingsInForce : public ::testing::Test {
 protected:
  // The program runs with `settings` from its file, their hotkey registered.
  void start(Settings settings = Settings::default_for(0)) {
    files().save(path_, settings_file_text(settings));
    const auto time = files().facts(path_).modified;
    const auto hotkey = parse_hotkey(settings.hotkey);
    host_.registered = hotkey->vk;
    host_.state = test::FakeState{
        path_, *hotkey, std::make_shared<const Settings>(std::move(settings)), time, time};
    log_.clear();
  }
  // Another program saves the file, a moment after the last tick.
  void save(std::string text) {
    clock_.advance(1000);
    files().save(path_, std::move(text));
  }
  void tick() {
    clock_.advance();
    settings_watcher_tick(host_);
  }
  void ticks(int n) {
    for (int i = 0; i < n; ++i) tick();
  }
  int reads() const {
    return static_cast<int>(std::count(log_.begin(), log_.end(), "read settings.toml"));
  }
  const Settings& in_force() const { return *host_.state->settings; }
  test::FakeFiles& files() { return host_.fake_files; }

  LanguageScope language_{0};
  FakeClock clock_;
  CallLog log_;
  FakeHost host_{clock_, log_};
  fs::path path_ = fs::path("Tessivo") / "settings.toml";
};

// The watcher

TEST_F(SettingsInForce, AFileAtTheTimeInForceIsNeverRead) {
  start();
  ticks(5);
  EXPECT_EQ(log_, CallLog{});
}

TEST_F(SettingsInForce, ASavedFileIsAppliedAtTheSecondTickThatSeesItsTime) {
  start();
  Settings changed = Settings::default_for(0);
  changed.width = 7;
  save(settings_file_text(changed));
  tick();
  EXPECT_EQ(reads(), 0);
  EXPECT_EQ(host_.state->seen_mtime, files().facts(path_).modified);
  tick();
  EXPECT_EQ(reads(), 1);
  EXPECT_EQ(in_force().width, 7);
  EXPECT_EQ(host_.state->applied_mtime, files().facts(path_).modified);
  // Unchanged hotkey text that is registered: nothing is registered again. No rewrite.
  EXPECT_EQ(log_, (CallLog{"read settings.toml", "replace after reload", "guide_refresh",
                           "push_settings"}));
  ticks(3);
  EXPECT_EQ(reads(), 1);
}

TEST_F(SettingsInForce, AFileThatKeepsChangingIsReadOnlyOnceItStaysTheSame) {
  start();
  save("width = 5\n");
  tick();
  save("width = 6\n");
  tick();
  save("width = 8\n");
  tick();
  EXPECT_EQ(reads(), 0);
  tick();
  EXPECT_EQ(reads(), 1);
  EXPECT_EQ(in_force().width, 8);
}

TEST_F(SettingsInForce, ABrokenFileGivesOneBalloonPerChangeAndTheOldSettingsStay) {
  start();
  const auto before = host_.state->settings;
  save("width = true\n");
  ticks(6);
  ASSERT_EQ(host_.balloons.size(), 1u);
  EXPECT_EQ(host_.balloons[0],
            "The settings have a mistake: TOML parse error at line 1, column 9\n"
            "  |\n"
            "1 | width = true\n"
            "  |         ^^^^\n"
            "invalid type: boolean `true`, expected f32\n"
            " The settings from before are in force meanwhile.");
  EXPECT_EQ(host_.file_problems.size(), 1u);
  EXPECT_EQ(host_.state->settings, before);
  EXPECT_EQ(reads(), 1);
  EXPECT_EQ(std::count(log_.begin(), log_.end(), "push_settings"), 0);

  save("width = \"wide\"\n");  // another mistake: another balloon
  ticks(4);
  EXPECT_EQ(host_.balloons.size(), 2u);
  save("width = 9\n");  // corrected: applied
  ticks(2);
  EXPECT_EQ(in_force().width, 9);
  EXPECT_EQ(host_.balloons.size(), 2u);
}

TEST_F(SettingsInForce, ADeletedFileIsAMistakeOnceAndItsReturnIsApplied) {
  start();
  files().remove(path_);
  ticks(5);
  ASSERT_EQ(host_.balloons.size(), 1u);
  EXPECT_NE(host_.balloons[0].find("The system cannot find the file specified."),
            std::string::npos);
  save("width = 3\n");
  ticks(2);
  EXPECT_EQ(in_force().width, 3);
}

TEST_F(SettingsInForce, TextThatIsNotUtf8IsAMistake) {
  start();
  save("width = 3 # \xC3\x28\n");
  ticks(2);
  ASSERT_EQ(host_.balloons.size(), 1u);
  EXPECT_EQ(host_.balloons[0],
            "The settings have a mistake: stream did not contain valid UTF-8 The settings "
            "from before are in force meanwhile.");
}

TEST_F(SettingsInForce, AReloadFollowsTheHotkeyAutostartModelsAndLanguage) {
  start();
  host_.guess = code("fr");
  save("hotkey = \"F9\"\nautostart = true\nprivacy_filter = false\n");
  ticks(2);
  EXPECT_EQ(log_, (CallLog{"read settings.toml", "register 120", "set_autostart on",
                           "set_models_enabled off", "replace after reload", "guide_refresh",
                           "push_settings"}));
  EXPECT_EQ(host_.registered, kF9);
  EXPECT_EQ(host_.state->hotkey->vk, kF9);
  EXPECT_EQ(current_language.load(), code("fr"));  // no language: guessed again
  const std::string german = "language = \"de\"\nhotkey = \"F9\"\nautostart = true\n";
  save(german);
  ticks(2);
  EXPECT_EQ(current_language.load(), code("de"));
  EXPECT_EQ(files().bytes(path_), german);  // taken as written, never rewritten
}

TEST_F(SettingsInForce, ATakenHotkeyInTheFileKeepsTheOldOne) {
  start();
  host_.taken_keys.insert(kF9);
  save("hotkey = \"F9\"\nwidth = 2\n");
  ticks(2);
  ASSERT_EQ(host_.balloons.size(), 1u);
  EXPECT_EQ(host_.balloons[0], "The hotkey hasn't changed: Another program has taken F9.");
  EXPECT_EQ(host_.registered, kPrintScreen);
  EXPECT_EQ(host_.state->hotkey->vk, kPrintScreen);
  EXPECT_EQ(in_force().width, 2);  // the rest is in force all the same
  EXPECT_EQ(in_force().hotkey, "F9");
}

TEST_F(SettingsInForce, AnInvalidHotkeyInTheFileWithNoneRegisteredLeavesNone) {
  start();
  host_.state->hotkey.reset();
  host_.registered.reset();
  save("hotkey = \"Ctrl+\"\n");
  ticks(2);
  ASSERT_EQ(host_.balloons.size(), 1u);
  EXPECT_EQ(host_.balloons[0],
            "The hotkey hasn't changed: The key \xE2\x80\x9C\xE2\x80\x9D in "
            "\xE2\x80\x9C"
            "Ctrl+\xE2\x80\x9D is unknown.");
  EXPECT_EQ(host_.state->hotkey, std::nullopt);
  EXPECT_EQ(host_.registered, std::nullopt);
}

TEST_F(SettingsInForce, AnUnchangedHotkeyThatIsNotRegisteredIsTriedAgain) {
  start();
  host_.state->hotkey.reset();  // another program had it at start-up
  host_.registered.reset();
  save("hotkey = \"PrintScreen\"\nwidth = 5\n");
  ticks(2);
  EXPECT_EQ(host_.registered, kPrintScreen);
  EXPECT_EQ(host_.state->hotkey->vk, kPrintScreen);
  EXPECT_TRUE(host_.balloons.empty());
}

TEST_F(SettingsInForce, AnAutostartThatCannotChangeIsReportedAndInForce) {
  start();
  host_.autostart_error = Error::os(5, "Access is denied.");
  save("autostart = true\n");
  ticks(2);
  EXPECT_EQ(host_.balloons,
            std::vector<std::string>{"Starting with Windows hasn't changed: Access is denied. (os "
                                     "error 5)"});
  EXPECT_TRUE(in_force().autostart);
}

TEST_F(SettingsInForce, TheWatcherWaitsForTheState) {
  save("width = 5\n");
  ticks(3);
  EXPECT_EQ(log_, CallLog{});
}

// apply_settings

TEST_F(SettingsInForce, ApplyRegistersWritesThroughTheSiblingThenStores) {
  start();
  Settings fresh = in_force();
  fresh.hotkey = "Ctrl+S";
  fresh.autostart = true;
  fresh.privacy_filter = false;
  fresh.language = code("de");
  ASSERT_TRUE(apply_settings(host_, fresh));
  EXPECT_EQ(log_, (CallLog{"register 83", "write settings.toml.new",
                           "move settings.toml.new settings.toml", "set_autostart on",
                           "set_models_enabled off", "replace after apply", "push_settings",
                           "guide_refresh"}));
  EXPECT_EQ(host_.registered, kS);
  EXPECT_EQ(host_.state->hotkey->vk, kS);
  EXPECT_EQ(current_language.load(), code("de"));
  EXPECT_EQ(in_force().language, code("de"));
  // The whole file, in the language it puts in force, and its time is the one in force.
  {
    LanguageScope german(code("de"));
    EXPECT_EQ(files().bytes(path_), settings_file_text(in_force()));
  }
  EXPECT_FALSE(files().entries.contains(fs::path("Tessivo") / "settings.toml.new"));
  EXPECT_EQ(host_.state->applied_mtime, files().facts(path_).modified);
  EXPECT_EQ(host_.state->seen_mtime, host_.state->applied_mtime);
  log_.clear();
  ticks(3);  // the program's own write is not read back
  EXPECT_EQ(log_, CallLog{});
}

TEST_F(SettingsInForce, ApplyOfTheSameRecordStillWritesAndRefreshesTheGuide) {
  start();
  ASSERT_TRUE(apply_settings(host_, in_force()));
  EXPECT_EQ(log_, (CallLog{"write settings.toml.new", "move settings.toml.new settings.toml",
                           "replace after apply", "guide_refresh"}));
}

TEST_F(SettingsInForce, ApplyRefusesWhatCannotBePutInForce) {
  start();
  const auto before = host_.state->settings;
  const std::string written = files().bytes(path_);
  struct Case {
    const char* name;
    void (*change)(Settings&);
    std::string message;
  };
  const Case cases[] = {
      {"invalid record", [](Settings& s) { s.colors.clear(); },
       "colors: at least one colour is needed."},
      {"unparsable hotkey", [](Settings& s) { s.hotkey = "Ctrl+Shift"; },
       "\xE2\x80\x9C"
       "Ctrl+Shift\xE2\x80\x9D has no key itself."},
  };
  for (const Case& c : cases) {
    Settings fresh = in_force();
    c.change(fresh);
    const auto result = apply_settings(host_, fresh);
    ASSERT_FALSE(result) << c.name;
    EXPECT_EQ(result.error().text(), c.message) << c.name;
    EXPECT_EQ(log_, CallLog{}) << c.name;
    EXPECT_EQ(host_.state->settings, before) << c.name;
    EXPECT_EQ(files().bytes(path_), written) << c.name;
  }
}

TEST_F(SettingsInForce, ApplyOfATakenHotkeyRegistersTheOldOneAgain) {
  start();
  host_.taken_keys.insert(kS);
  Settings fresh = in_force();
  fresh.hotkey = "Ctrl+S";
  const auto result = apply_settings(host_, fresh);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().text(), "Another program has taken Ctrl+S.");
  EXPECT_EQ(log_, (CallLog{"register 83", "register 44"}));
  EXPECT_EQ(host_.registered, kPrintScreen);
  EXPECT_EQ(in_force().hotkey, "PrintScreen");
}

TEST_F(SettingsInForce, ApplyBeforeStartUpIsNotReady) {
  const auto result = apply_settings(host_, Settings::default_for(0));
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().text(), "The program isn't ready yet.");
  EXPECT_EQ(log_, CallLog{});
}

TEST_F(SettingsInForce, AFailedWritePutsBackTheHotkeyAndTheLanguage) {
  struct Case {
    const char* name;
    bool write_fails;  // else the move fails
    bool old_hotkey_registered;
    CallLog calls;
  };
  const Case cases[] = {
      {"write", true, true, {"register 83", "write settings.toml.new", "register 44"}},
      {"move",
       false,
       true,
       {"register 83", "write settings.toml.new", "move settings.toml.new settings.toml",
        "register 44"}},
      {"write, no hotkey in force",
       true,
       false,
       {"register 83", "write settings.toml.new", "unregister"}},
  };
  for (const Case& c : cases) {
    start();
    if (!c.old_hotkey_registered) {
      host_.state->hotkey.reset();
      host_.registered.reset();
    }
    const Error disk_full = Error::os(112, "There is not enough space on the disk.");
    files().write_error.reset();
    files().move_error.reset();
    (c.write_fails ? files().write_error : files().move_error) = disk_full;
    const auto before = host_.state->settings;
    const std::string written = files().bytes(path_);
    Settings fresh = in_force();
    fresh.hotkey = "Ctrl+S";
    fresh.language = code("de");
    fresh.autostart = true;
    const auto result = apply_settings(host_, fresh);
    ASSERT_FALSE(result) << c.name;
    EXPECT_EQ(result.error().text(), "Couldn't write " + path_.string() +
                                         ": There is not enough space on the disk. (os error 112).")
        << c.name;
    EXPECT_EQ(log_, c.calls) << c.name;
    EXPECT_EQ(current_language.load(), 0) << c.name;
    EXPECT_EQ(host_.registered,
              c.old_hotkey_registered ? std::optional<std::uint16_t>(kPrintScreen) : std::nullopt)
        << c.name;
    EXPECT_EQ(host_.state->settings, before) << c.name;
    EXPECT_EQ(files().bytes(path_), written) << c.name;
  }
  files().move_error.reset();
  files().write_error.reset();
}

// sync_autostart

TEST_F(SettingsInForce, SyncFollowsTheRegistryAndRewritesTheFile) {
  start();
  EXPECT_FALSE(sync_autostart(host_));
  EXPECT_EQ(log_, CallLog{});
  host_.registry_autostart = true;
  EXPECT_TRUE(sync_autostart(host_));
  EXPECT_EQ(log_, (CallLog{"write settings.toml.new", "move settings.toml.new settings.toml",
                           "replace after sync"}));
  EXPECT_TRUE(in_force().autostart);
  EXPECT_EQ(files().bytes(path_), settings_file_text(in_force()));
  EXPECT_EQ(host_.state->applied_mtime, files().facts(path_).modified);
  log_.clear();
  ticks(2);
  EXPECT_EQ(log_, CallLog{});
}

TEST_F(SettingsInForce, ASyncThatCannotWriteIsPrintedAndInForce) {
  start();
  files().move_error = Error::os(5, "Access is denied.");
  const std::string written = files().bytes(path_);
  host_.registry_autostart = true;
  EXPECT_TRUE(sync_autostart(host_));
  EXPECT_EQ(host_.printed, std::vector<std::string>{"Couldn't write " + path_.string() +
                                                    ": Access is denied. (os error 5)."});
  EXPECT_TRUE(host_.balloons.empty());
  EXPECT_TRUE(in_force().autostart);
  EXPECT_EQ(files().bytes(path_), written);
}

TEST_F(SettingsInForce, SyncWithoutStateChangesNothing) {
  host_.registry_autostart = true;
  EXPECT_FALSE(sync_autostart(host_));
  EXPECT_EQ(log_, CallLog{});
}

// The language chooser's end, and the guard over a file with a mistake

TEST_F(SettingsInForce, TheChooserWritesTheFileWholeWithOrWithoutAChoice) {
  const struct {
    std::optional<Language> chosen;
    Language current;
  } cases[] = {{std::nullopt, 0}, {code("de"), code("de")}};
  for (const auto& c : cases) {
    LanguageScope scope(0);
    start();
    save_language_choice(host_, c.chosen);
    EXPECT_EQ(current_language.load(), c.current);
    EXPECT_EQ(in_force().language, c.chosen);
    EXPECT_EQ(files().bytes(path_), settings_file_text(in_force()));
    EXPECT_TRUE(std::find(log_.begin(), log_.end(), "replace after apply") != log_.end());
    EXPECT_TRUE(host_.printed.empty());
  }
}

TEST_F(SettingsInForce, AChoiceThatCannotBeWrittenIsPrintedAndSpokenAllTheSame) {
  start();
  files().move_error = Error::os(5, "Access is denied.");
  save_language_choice(host_, code("fr"));
  EXPECT_EQ(current_language.load(), code("fr"));
  ASSERT_EQ(host_.printed.size(), 1u);
  EXPECT_EQ(host_.printed[0], "The language wasn't saved: Couldn't write " + path_.string() +
                                  ": Access is denied. (os error 5).");
  host_.printed.clear();
  save_language_choice(host_, std::nullopt);
  ASSERT_EQ(host_.printed.size(), 1u);
  files().move_error.reset();
}

TEST_F(SettingsInForce, AFileWithAMistakeIsNeverWrittenOver) {
  const std::string broken = "hotkey = \"Ctrl+Shift+S\"\nautostart = tru\n";
  const auto start_broken = [&] {
    start();
    files().save(path_, broken);
    host_.state->file_mistake = "Line 2: a value is expected.";
    host_.printed.clear();
  };
  const struct {
    const char* name;
    std::function<void()> act;
    std::vector<std::string> printed;
    Language language;
  } cases[] = {
      {"close", [&] { save_language_choice(host_, std::nullopt); }, {}, 0},
      {"choice",
       [&] { save_language_choice(host_, code("ja")); },
       {"The language wasn't saved: Line 2: a value is expected."},
       code("ja")},
      {"autostart",
       [&] {
         host_.registry_autostart = true;
         EXPECT_TRUE(sync_autostart(host_));
         EXPECT_TRUE(in_force().autostart);  // in force only
         host_.registry_autostart = false;
       },
       {},
       0},
  };
  for (const auto& c : cases) {
    LanguageScope scope(0);
    start_broken();
    c.act();
    EXPECT_EQ(files().bytes(path_), broken) << c.name;
    EXPECT_EQ(std::count_if(log_.begin(), log_.end(),
                            [](const std::string& l) { return l.starts_with("write"); }),
              0)
        << c.name;
    EXPECT_EQ(host_.printed, c.printed) << c.name;
    EXPECT_EQ(current_language.load(), c.language) << c.name;
    EXPECT_TRUE(host_.state->file_mistake.has_value()) << c.name;
  }
}

TEST_F(SettingsInForce, AReloadSetsAndClearsTheMistake) {
  start();
  save("autostart = tru\n");
  ticks(2);
  ASSERT_TRUE(host_.state->file_mistake.has_value());
  EXPECT_EQ(host_.file_problems, std::vector<std::string>{*host_.state->file_mistake});
  save(settings_file_text(Settings::default_for(0)));
  ticks(2);
  EXPECT_FALSE(host_.state->file_mistake.has_value());
  // Once it reads, a choice writes it again.
  save_language_choice(host_, code("de"));
  EXPECT_EQ(files().bytes(path_), settings_file_text(in_force()));
}

}  // namespace
}  // namespace tessivo
