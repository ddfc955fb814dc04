#include "shell/paths.h"

#include <gtest/gtest.h>

#include <map>

namespace tessivo {
namespace {

PathEnvironment environment(std::map<std::u16string, std::u16string> vars,
                            std::u16string temp = u"C:\\Temp\\") {
  return {[vars](std::u16string_view name) -> std::optional<std::u16string> {
            const auto it = vars.find(std::u16string(name));
            if (it == vars.end()) return std::nullopt;
            return it->second;
          },
          [temp] { return temp; }};
}

TEST(Paths, ProfileFoldersWithTheirFallbacks) {
  struct Case {
    std::map<std::u16string, std::u16string> vars;
    std::u16string settings, browser, updates, models;
  } cases[] = {
      {{{u"APPDATA", u"C:\\Users\\A\\AppData\\Roaming"},
        {u"LOCALAPPDATA", u"C:\\Users\\A\\AppData\\Local\\"}},
       u"C:\\Users\\A\\AppData\\Roaming\\Tessivo\\settings.toml",
       u"C:\\Users\\A\\AppData\\Local\\Tessivo\\browser",
       u"C:\\Users\\A\\AppData\\Local\\Tessivo\\updates",
       u"C:\\Users\\A\\AppData\\Local\\Tessivo\\models"},
      // Unset: the current directory.
      {{},
       u".\\Tessivo\\settings.toml",
       u".\\Tessivo\\browser",
       u".\\Tessivo\\updates",
       u".\\Tessivo\\models"},
      // Set but empty: used as it is.
      {{{u"APPDATA", u""}, {u"LOCALAPPDATA", u""}},
       u"Tessivo\\settings.toml",
       u"Tessivo\\browser",
       u"Tessivo\\updates",
       u"Tessivo\\models"},
  };
  for (const Case& c : cases) {
    const PathEnvironment env = environment(c.vars);
    EXPECT_EQ(build_settings_path(env), c.settings);
    EXPECT_EQ(browser_data_dir(env), c.browser);
    EXPECT_EQ(updates_dir(env), c.updates);
    EXPECT_EQ(models_dir(env), c.models);
  }
}

TEST(Paths, EnvironmentValuesAreTakenOverUnitForUnit) {
  // An unpaired surrogate in the profile path survives.
  const std::u16string odd = std::u16string(u"D:\\x") + char16_t{0xD800} + u"y";
  const PathEnvironment env = environment({{u"APPDATA", odd}});
  EXPECT_EQ(build_settings_path(env), odd + u"\\Tessivo\\settings.toml");
}

TEST(Paths, TemporaryFolders) {
  EXPECT_EQ(temp_folder(environment({})), u"C:\\Temp\\Tessivo");
  EXPECT_EQ(recordings_dir(environment({})), u"C:\\Temp\\Tessivo\\recordings");
  EXPECT_EQ(recordings_dir(environment({}, u"E:\\T")), u"E:\\T\\Tessivo\\recordings");
}

TEST(Paths, KnownFolderFallsBackToPicturesThenTheCurrentDirectory) {
  auto lookup = [](std::optional<std::u16string> shots, std::optional<std::u16string> pics) {
    return [=](KnownFolder f) { return f == KnownFolder::Screenshots ? shots : pics; };
  };
  EXPECT_EQ(known_folder_path(lookup(u"C:\\P\\Screenshots", u"C:\\P")), u"C:\\P\\Screenshots");
  // As under Wine, which has no Screenshots folder.
  EXPECT_EQ(known_folder_path(lookup(std::nullopt, u"C:\\users\\me\\Pictures")),
            u"C:\\users\\me\\Pictures");
  EXPECT_EQ(known_folder_path(lookup(std::nullopt, std::nullopt)), u".");
}

TEST(Paths, OldEnoughCountsWholeSecondsAndNeverTheFuture) {
  constexpr std::uint64_t second = 10'000'000, now = 1'000'000 * second;
  EXPECT_FALSE(old_enough(now, now - 59 * second, 60));
  EXPECT_FALSE(old_enough(now, now - 60 * second + 1, 60));  // 59.9999999 s
  EXPECT_TRUE(old_enough(now, now - 60 * second, 60));
  EXPECT_TRUE(old_enough(now, now, 0));
  EXPECT_FALSE(old_enough(now, now + 1, 0));
}

}  // namespace
}  // namespace tessivo
