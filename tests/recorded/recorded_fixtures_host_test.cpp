// The recorded page's "init" as its own tests receive it (tests/support/page_fixture.h).
#include <gtest/gtest.h>

#include "../support/page_fixture.h"
#include "../text/language_scope.h"
#include "recorded/recorded_page.h"
#include "recorded_fakes.h"

namespace tessivo {
namespace {

TEST(PageFixtures, RecordedPage) {
  const struct {
    const char* name;
    const char* language;
    Recording recording;
  } fixtures[] = {
      {"recorded-init-en.json", "en", test::recording_of(10.02, false, 301, kMethodGdi)},
      {"recorded-init-voice.json", "en", test::recording_of(20, true, 600, kMethodGraphicsCard)},
      {"recorded-init-ar.json", "ar", test::recording_of(12, false, 360, kMethodGdi)},
  };
  for (const auto& f : fixtures) {
    test::LanguageScope scope(test::code(f.language));
    test::check_page_fixture(f.name, recorded_init_message(f.recording));
  }
}

}  // namespace
}  // namespace tessivo
