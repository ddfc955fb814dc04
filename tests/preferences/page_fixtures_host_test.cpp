// The settings page's messages as its own tests receive them, each built here by the cores
// that build it in the program (tests/support/page_fixture.h).
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "../support/page_fixture.h"
#include "../support/test_support.h"
#include "../text/language_scope.h"
#include "guide/guide_page.h"
#include "invite/invite_card.h"
#include "keys/keys_page.h"
#include "licenses/licenses.h"
#include "models/model_status.h"
#include "page_fakes.h"
#include "update/updater.h"
#include "update/version.h"

namespace tessivo {
namespace {

using nlohmann::json;
using test::code;
using test::FakePage;
using test::LanguageScope;

// The build's version would change every fixture at each release: they hold this one.
constexpr std::string_view kFixtureVersion = "1.2.3";

json pin_version(json value) {
  const std::string build = version_text(current_version());
  if (value.is_object()) {
    for (auto& [name, member] : value.items()) {
      if (member.is_string() && member == build && (name == "version" || name == "current")) {
        member = kFixtureVersion;
      } else {
        member = pin_version(std::move(member));
      }
    }
  }
  return value;
}

std::string fixture_text(const json& message) {
  return test::page_fixture_text(pin_version(message));
}

void check_fixture(const std::string& name, const json& message) {
  test::check_page_fixture(name, pin_version(message));
}

// The updater's state as the settings page sees it.
json updates_in(UpdateStatus status, std::optional<std::string> checked = "2024-05-06 07:08") {
  UpdateCell cell;
  (void)cell.replace(UpdateState{std::move(checked), std::nullopt, std::nullopt, status});
  return updater_status_json(cell);
}

// After a check found a new version.
json updates_after_a_check() {
  return updates_in(UpdateStatus::of(UpdatePhase::Available, Version{9, 8, 7}));
}

FakePage page_of_a_program() {
  FakePage page;
  page.updates = updates_after_a_check();
  // The model downloads switched off, as their status object gives it.
  page.models = {{"done", 0}, {"problem", nullptr}, {"speed", 0}, {"state", "off"}, {"total", 0}};
  return page;
}

TEST(PageFixtures, SettingsPage) {
  for (const char* language : {"en", "de", "ar"}) {
    LanguageScope scope(code(language));
    FakePage page = page_of_a_program();
    check_fixture(std::string("settings-init-") + language + ".json", settings_init_message(page));
  }
  FakePage page = page_of_a_program();
  check_fixture("settings-settings.json", settings_message(page));
  check_fixture("settings-licenses.json", licenses_message());
}

// The updates table of the page in each of its states.
TEST(PageFixtures, SettingsPageUpdates) {
  const Version next{9, 8, 7};
  const std::pair<const char*, json> states[] = {
      {"source", updates_in(UpdateStatus::of(UpdatePhase::Source), std::nullopt)},
      {"waiting", updates_in(UpdateStatus::of(UpdatePhase::Waiting), std::nullopt)},
      {"checking", updates_in(UpdateStatus::of(UpdatePhase::Checking))},
      {"latest", updates_in(UpdateStatus::of(UpdatePhase::Latest))},
      {"available", updates_after_a_check()},
      {"downloading", updates_in(UpdateStatus::of(UpdatePhase::Downloading, next))},
      {"ready", updates_in(UpdateStatus::of(UpdatePhase::Ready, next))},
      {"failed", updates_in(UpdateStatus::failed(UpdateError::Offline))},
  };
  for (const auto& [name, updates] : states) {
    check_fixture(std::string("settings-updates-") + name + ".json", updates_message(updates));
  }
}

// The privacy model's download line in each state, with sizes worth formatting.
TEST(PageFixtures, SettingsPageModels) {
  constexpr std::uint64_t total = 1'234'567'890;
  const std::pair<const char*, DownloadStatus> states[] = {
      {"off", {0, 0, 0, ModelState::off()}},
      {"waiting", {0, total, 0, ModelState::waiting()}},
      {"waiting-offline", {400'000'000, total, 0, ModelState::waiting(ModelProblem::Offline)}},
      {"waiting-server", {400'000'000, total, 0, ModelState::waiting(ModelProblem::Server)}},
      {"waiting-damaged", {400'000'000, total, 0, ModelState::waiting(ModelProblem::Damaged)}},
      {"waiting-disk", {400'000'000, total, 0, ModelState::waiting(ModelProblem::Disk)}},
      {"downloading", {1'230'000'000, total, 2'345'678, ModelState::downloading()}},
      {"paused", {600'000'000, total, 0, ModelState::paused()}},
      {"ready", {total, total, 0, ModelState::ready()}},
  };
  for (const auto& [name, status] : states) {
    check_fixture(std::string("settings-models-") + name + ".json",
                  models_message(models_status_object(status)));
  }
}

// The keys page: "init" with a key left of 1 and without, in a language written left to right
// and one written right to left; "tried" in the states the page tells apart.
TEST(PageFixtures, KeysPage) {
  const std::pair<const char*, std::optional<std::string>> inits[] = {
      {"en", "~"}, {"de", "^"}, {"ar", "ذ"}};
  for (const auto& [language, label] : inits) {
    LanguageScope scope(code(language));
    check_fixture(std::string("keys-init-") + language + ".json", keys_init_message(label));
  }
  {
    LanguageScope scope(code("en"));
    check_fixture("keys-init-no-tip.json", keys_init_message(std::nullopt));
  }
  struct Trial {
    const char* name;
    const char* hotkey;
    bool free;
    std::optional<std::uint32_t> snipping_switch;
  };
  const Trial trials[] = {
      {"free", "Ctrl+Shift+S", true, 1},
      {"taken", "Ctrl+Shift+S", false, 1},
      {"print-screen-windows", "PrintScreen", false, 1},
      {"print-screen-free", "PrintScreen", true, 0},
      {"print-screen-taken", "PrintScreen", false, 0},
  };
  for (const Trial& t : trials) {
    const KeysTrial trial{[&](const Hotkey&) { return t.free; }, [&] { return t.snipping_switch; }};
    check_fixture(std::string("keys-tried-") + t.name + ".json",
                  keys_tried_message(t.hotkey, trial));
  }
}

// The invitation's speech as the program writes it into the page, as text: in English, German
// and Arabic, and with markup and a "</script>" in a translation.
TEST(PageFixtures, InvitationSpeech) {
  for (const char* language : {"en", "de", "ar"}) {
    LanguageScope scope(code(language));
    check_fixture(std::string("invite-speech-") + language + ".json",
                  {{"speech", current_invite_speech()}});
  }
  const json markup = {{"title", "<b>Bold</b></script><script>window.hit = 1</script>"},
                       {"why", "<img src=x onerror=\"window.hit = 2\">"},
                       {"signIn", "Sign <i>in</i>"}};
  check_fixture("invite-speech-markup.json", {{"speech", invite_speech("de", markup, false)}});
}

// The guide's "init" in English before the sign-in check answered and in German with nobody
// signed in, and the German "settings" that follows an apply of the language.
TEST(PageFixtures, GuidePage) {
  {
    LanguageScope scope(code("en"));
    check_fixture("guide-init-en.json", guide_init_message(Settings::default_for(code("en")), 2,
                                                           current_guide_language(std::nullopt)));
  }
  LanguageScope scope(code("de"));
  const Settings settings = Settings::default_for(code("de"));
  check_fixture("guide-init-de.json", guide_init_message(settings, 0, current_guide_language("^")));
  check_fixture("guide-settings-de.json",
                guide_settings_message(settings, current_guide_language("^")));
}

TEST(PageFixtures, TextThatIsNotUtf8IsWrittenReplaced) {
  EXPECT_EQ(fixture_text(json("a\xff")), "\"a\xEF\xBF\xBD\"\n");
}

}  // namespace
}  // namespace tessivo
