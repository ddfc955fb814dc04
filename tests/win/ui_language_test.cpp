// The first guess of the UI language from the Windows user languages.
#include "win/shell/ui_language.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "../support/test_support.h"
#include "shell_fixtures.h"
#include "win/base/text.h"

namespace tessivo::win {
namespace {

namespace fs = std::filesystem;

fs::path probe() {
  return test::windows_path(fs::path(TESSIVO_BINARY_DIR) / "tests" / "ui_language_probe.exe");
}

TEST(GuessUiLanguage, FollowsTheFirstUserLanguage) {
  // Wine takes the user's languages from the Unix locale a Wine process starts with, which
  // a Windows parent cannot give its child: the probe is started through the Unix env.
  wchar_t loader[MAX_PATH] = L"";
  if (GetEnvironmentVariableW(L"WINELOADER", loader, MAX_PATH) == 0) {
    GTEST_SKIP() << "the locale comes from the environment only under Wine";
  }
  const std::pair<const wchar_t*, const char*> cases[] = {
      {L"de_DE.UTF-8", "de-DE de\n"}, {L"de_CH.UTF-8", "de-CH de\n"},
      {L"eu_ES.UTF-8", "eu-ES en\n"},  // Basque has no row: English
      {L"fr_CH.UTF-8", "fr-CH fr\n"}, {L"pt_BR.UTF-8", "pt-BR pt\n"},
      {L"nb_NO.UTF-8", "nb-NO nb\n"}, {L"en_US.UTF-8", "en-US en\n"},
  };
  const fs::path folder = test::windows_path(test::fresh_dir());
  int n = 0;
  for (const auto& [locale, expected] : cases) {
    const fs::path output = folder / (L"language-" + std::to_wstring(++n) + L".txt");
    const std::wstring command = L"/usr/bin/env LANG=" + std::wstring(locale) + L" LC_ALL=" +
                                 locale + L" \"" + loader + L"\" \"" + probe().native() + L"\" \"" +
                                 output.native() + L"\"";
    ASSERT_TRUE(test::run_child(command, {})) << "the probe did not start";
    // The probe renames its file into place; the name shows a moment before the file opens.
    ASSERT_TRUE(test::wait_until([&] { return test::read_file(output).ends_with('\n'); },
                                 std::chrono::seconds(30)))
        << narrow(locale);
    EXPECT_EQ(test::read_file(output), expected) << narrow(locale);
  }
}

TEST(GuessUiLanguage, InThisProcessMatchesItsOwnTag) {
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  const auto tag = first_user_language();
  ASSERT_TRUE(tag);
  EXPECT_EQ(guess_ui_language(), language_from_tag(*tag));
  CoUninitialize();
}

}  // namespace
}  // namespace tessivo::win
