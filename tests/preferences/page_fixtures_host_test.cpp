// The native side's messages as the pages' own tests receive them: each is built here by the
// cores that build it in the program and kept in tests/pages/fixtures/. A message that no
// longer equals its file is written there anew and the test fails, so that the change is
// looked at and committed with the pages it concerns.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "../support/test_support.h"
#include "../text/language_scope.h"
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
  return pin_version(message).dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

void check_fixture(const std::string& name, const json& message) {
  const std::filesystem::path file = test::source_path("tests/pages/fixtures/" + name);
  const std::string wanted = fixture_text(message);
  if (test::read_file(file) == wanted) return;
  test::write_file(file, wanted);
  ADD_FAILURE() << file << " changed and was written anew: look at the difference and commit it";
}

// The updater's state as the settings page sees it after a check found a new version.
json updates_after_a_check() {
  UpdateCell cell;
  (void)cell.replace(UpdateState{"2024-05-06 07:08", std::nullopt, std::nullopt,
                                 UpdateStatus::of(UpdatePhase::Available, Version{9, 8, 7})});
  return updater_status_json(cell);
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
  check_fixture("settings-updates.json", updates_message(updates_after_a_check()));
  check_fixture("settings-models-off.json", models_message(page.models));
}

TEST(PageFixtures, TextThatIsNotUtf8IsWrittenReplaced) {
  EXPECT_EQ(fixture_text(json("a\xff")), "\"a\xEF\xBF\xBD\"\n");
}

}  // namespace
}  // namespace tessivo
