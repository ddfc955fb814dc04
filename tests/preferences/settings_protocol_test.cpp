#include "preferences/settings_protocol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../app/settings_fakes.h"
#include "../text/language_scope.h"
#include "draw/icon_json.h"
#include "licenses/licenses.h"
#include "page_fakes.h"
#include "settings/page_json.h"
#include "shell/address.h"
#include "text/page_texts.h"
#include "update/version.h"

namespace tessivo {
namespace {

using nlohmann::json;
using test::code;
using test::FakePage;
using test::LanguageScope;
using Log = std::vector<std::string>;

const Error denied = Error::os(5, "Access is denied.");

void send(FakePage& page, const json& message) { on_settings_message(page, message.dump()); }

TEST(SettingsProtocol, TextsThatAreNoMessageOfThePageAreIgnored) {
  const std::string texts[] = {
      "",
      "ready",
      R"({"type":"ready")",
      R"(["ready"])",
      R"("ready")",
      R"({})",
      R"({"type":1})",
      R"({"type":null})",
      R"({"type":["ready"]})",
      R"({"type":"Ready"})",
      R"({"type":"ready "})",
      R"({"type":"init"})",
      R"({"kind":"ready"})",
      "{\"type\":\"ready\",\"x\":\"\xff\"}",
  };
  for (const std::string& text : texts) {
    FakePage page;
    on_settings_message(page, text);
    EXPECT_EQ(page.log, Log{}) << text;
    EXPECT_TRUE(page.posted.empty()) << text;
  }
}

TEST(SettingsProtocol, CommandsWithoutAnswer) {
  const std::string notepad = "notepad C:\\Users\\Ana\\AppData\\Roaming\\Tessivo\\settings.toml";
  const std::pair<json, Log> cases[] = {
      {{{"type", "closed"}}, {"close"}},
      {{{"type", "account"}}, {"browser window https://myaccount.google.com/"}},
      {{{"type", "support"}, {"path", "/evil"}}, {"site page /support"}},
      {{{"type", "openSite"}}, {"site page /"}},
      {{{"type", "openSource"}, {"address", "calc.exe"}},
       {"address " + std::string(repository_address())}},
      {{{"type", "openFile"}, {"file", "C:\\Windows\\win.ini"}}, {notepad}},
      {{{"type", "pauseModels"}, {"paused", true}}, {"models paused true"}},
      {{{"type", "pauseModels"}, {"paused", false}}, {"models paused false"}},
      {{{"type", "pauseModels"}, {"paused", "true"}}, {"models paused false"}},
      {{{"type", "pauseModels"}, {"paused", 1}}, {"models paused false"}},
      {{{"type", "pauseModels"}}, {"models paused false"}},
      {{{"type", "checkUpdates"}}, {"check updates"}},
      {{{"type", "installUpdate"}}, {"install update"}},
      {{{"type", "pickFolder"}, {"folder", " \tD:\\Shots\u3000"}}, {"pick folder from D:\\Shots"}},
      {{{"type", "pickFolder"}, {"folder", "  \n"}},
       {"pick folder from C:\\Users\\Ana\\Pictures\\Screenshots"}},
      {{{"type", "pickFolder"}, {"folder", ""}},
       {"pick folder from C:\\Users\\Ana\\Pictures\\Screenshots"}},
      {{{"type", "pickFolder"}, {"folder", 7}},
       {"pick folder from C:\\Users\\Ana\\Pictures\\Screenshots"}},
      {{{"type", "pickFolder"}}, {"pick folder from C:\\Users\\Ana\\Pictures\\Screenshots"}},
  };
  for (const auto& [message, expected] : cases) {
    FakePage page;
    send(page, message);
    EXPECT_EQ(page.log, expected) << message.dump();
    EXPECT_TRUE(page.posted.empty()) << message.dump();
  }
}

TEST(SettingsProtocol, PickFolderWithoutAWindowDoesNothing) {
  FakePage page;
  page.window_open = false;
  send(page, {{"type", "pickFolder"}, {"folder", "D:\\Shots"}});
  EXPECT_EQ(page.log, Log{});
}

TEST(SettingsProtocol, OpeningsThatFailShowTheirBalloon) {
  const std::pair<json, std::string> cases[] = {
      {{{"type", "account"}}, "The Google window didn't open"},
      {{{"type", "openSource"}}, "The site didn't open"},
      {{{"type", "openFile"}}, "The settings file didn't open"},
      {{{"type", "openFolder"}, {"folder", "D:\\Shots"}}, "The folder didn't open"},
  };
  for (const auto& [message, title] : cases) {
    FakePage page;
    page.open_error = denied;
    send(page, message);
    ASSERT_FALSE(page.log.empty());
    EXPECT_EQ(page.log.back(), "balloon " + title + ": Access is denied. (os error 5)");
    EXPECT_TRUE(page.posted.empty());
  }
}

TEST(SettingsProtocol, RecordHoldsTheHotkeyOnlyWhenTheFlagChanges) {
  FakePage page;
  const std::pair<json, Log> steps[] = {
      {{{"type", "record"}, {"on", true}}, {"hotkey suspended true"}},
      {{{"type", "record"}, {"on", true}}, {}},
      {{{"type", "record"}, {"on", false}}, {"hotkey suspended false"}},
      {{{"type", "record"}, {"on", false}}, {}},
      {{{"type", "record"}, {"on", true}}, {"hotkey suspended true"}},
      {{{"type", "record"}, {"on", "false"}}, {"hotkey suspended false"}},  // not a bool: false
      {{{"type", "record"}, {"on", 1}}, {}},
      {{{"type", "record"}}, {}},
  };
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    send(page, steps[i].first);
    EXPECT_EQ(page.take_log(), steps[i].second) << "step " << i;
  }
  EXPECT_TRUE(page.posted.empty());

  page.window_open = false;  // no settings window: nothing changes
  send(page, {{"type", "record"}, {"on", true}});
  EXPECT_EQ(page.log, Log{});
  EXPECT_FALSE(page.capturing);
}

TEST(SettingsProtocol, OpenFolderOpensOnlyFullFolderPaths) {
  struct Case {
    json folder;
    Log expected;
  };
  const auto refused = [](const std::string& text) {
    return "balloon The folder didn't open: Not a full folder path: " + text;
  };
  const Case cases[] = {
      {"calc.exe", {refused("calc.exe")}},
      {"C:foo", {refused("C:foo")}},
      {"\\foo", {refused("\\foo")}},
      {"..\\x", {refused("..\\x")}},
      {"https://a", {refused("https://a")}},
      {"\\\\?\\C:\\x", {refused("\\\\?\\C:\\x")}},
      {"\\\\.\\pipe\\x", {refused("\\\\.\\pipe\\x")}},
      {"C:/x", {refused("C:/x")}},
      {"shell:startup", {refused("shell:startup")}},
      {"\\\\srv", {refused("\\\\srv")}},
      {"\\\\srv\\", {refused("\\\\srv\\")}},
      {"\\\\\\share", {refused("\\\\\\share")}},
      {"//srv/share", {refused("//srv/share")}},
      {"C:\\Windows\\notepad.exe",  // a file: tried as a folder, refused
       {"create folders C:\\Windows\\notepad.exe", refused("C:\\Windows\\notepad.exe")}},
      {std::string("C:\\x\0.exe", 9), {refused(std::string("C:\\x\0.exe", 9))}},
      {" \\\\srv\\share\\x ",
       {"create folders \\\\srv\\share\\x", "open folder \\\\srv\\share\\x"}},
      {"\\\\srv\\share", {"create folders \\\\srv\\share", "open folder \\\\srv\\share"}},
      {"D:\\New\\Deeper", {"create folders D:\\New\\Deeper", "open folder D:\\New\\Deeper"}},
      {"d:\\", {"create folders d:\\", "open folder d:\\"}},
      {"",
       {"create folders C:\\Users\\Ana\\Pictures\\Screenshots",
        "open folder C:\\Users\\Ana\\Pictures\\Screenshots"}},
      {7,
       {"create folders C:\\Users\\Ana\\Pictures\\Screenshots",
        "open folder C:\\Users\\Ana\\Pictures\\Screenshots"}},
  };
  for (const Case& c : cases) {
    FakePage page;
    page.files = {u"C:\\Windows\\notepad.exe"};
    send(page, {{"type", "openFolder"}, {"folder", c.folder}});
    EXPECT_EQ(page.log, c.expected) << c.folder.dump();
    EXPECT_TRUE(page.posted.empty());
  }
}

TEST(SettingsProtocol, OpenFolderTakesTheAbsoluteFormOfARelativeDefault) {
  FakePage page;
  page.default_folder = u".";
  send(page, {{"type", "openFolder"}, {"folder", "  "}});
  EXPECT_EQ(page.log, (Log{"create folders C:\\Users\\Ana", "open folder C:\\Users\\Ana"}));

  page.take_log();
  page.default_folder = u"Shots";  // a relative folder typed by hand stays refused
  send(page, {{"type", "openFolder"}, {"folder", "Shots"}});
  EXPECT_EQ(page.log, Log{"balloon The folder didn't open: Not a full folder path: Shots"});
}

TEST(SettingsProtocol, SaveAppliesTheSettingsAndAnswers) {
  Settings changed = Settings::default_for(0);
  changed.width = 7;
  changed.hotkey = "Ctrl+Shift+S";
  FakePage page;
  send(page, {{"type", "save"}, {"settings", settings_to_json(changed)}});
  EXPECT_EQ(page.log, Log{"apply"});
  EXPECT_EQ(*page.settings, changed);
  EXPECT_EQ(page.posted, std::vector<json>{json({{"type", "saved"}})});
}

TEST(SettingsProtocol, SaveWithoutButtonsTakesTheDefaultsOfTheLanguageInForce) {
  LanguageScope german(code("de"));
  FakePage page;
  json settings = settings_to_json(Settings::default_for(0));
  settings.erase("buttons");
  send(page, {{"type", "save"}, {"settings", settings}});
  ASSERT_EQ(page.posted, std::vector<json>{json({{"type", "saved"}})});
  EXPECT_EQ(page.settings->buttons, Settings::default_for(code("de")).buttons);
  EXPECT_NE(page.settings->buttons, Settings::default_for(0).buttons);
}

TEST(SettingsProtocol, SavesThatDoNotReadAreRefusedAndApplyNothing) {
  const std::string settings = settings_to_json(Settings::default_for(0)).dump();
  const auto with = [&](const std::string& before_end) {
    return R"({"type":"save","settings":)" + settings.substr(0, settings.size() - 1) + before_end +
           "}}";
  };
  const std::pair<std::string, std::string> cases[] = {
      {R"({"type":"save"})", "invalid type: null, expected struct Settings"},
      {R"({"type":"save","settings":5})", ""},
      {with(R"(,"colour":"#fff")"), ""},  // the reader's own complaint about an unknown member
      {with(R"(,"width":"wide")"), ""},
      // A member given twice at any depth; the envelope alone would keep the last one.
      {with(R"(,"width":5)"), "duplicate field `width`"},
      {with(R"(,"extra":{"save":{"ask":true,"ask":false}})"), "duplicate field `ask`"},
      {R"({"type":"save","settings":{"save":{"folder":"C:\\a","folder":"\\\\?\\b"}}})",
       "duplicate field `folder`"},
      {R"({"settings":{},"type":"ready","type":"save"})", "duplicate field `type`"},
  };
  for (const auto& [text, complaint] : cases) {
    FakePage page;
    on_settings_message(page, text);
    EXPECT_EQ(page.log, Log{}) << text;
    ASSERT_EQ(page.posted.size(), 1u) << text;
    EXPECT_EQ(page.posted[0]["type"], "problem") << text;
    ASSERT_TRUE(page.posted[0]["text"].is_string());
    const std::string answered = page.posted[0]["text"];
    if (complaint.empty()) {
      EXPECT_FALSE(answered.empty()) << text;
    } else {
      EXPECT_EQ(answered, complaint) << text;
    }
    EXPECT_EQ(*page.settings, Settings::default_for(0));
  }
}

TEST(SettingsProtocol, ASaveRefusedByApplyIsAProblem) {
  FakePage page;
  page.apply = [](Settings) -> Result<void> { return fail("Another program has taken Ctrl+S."); };
  send(page, {{"type", "save"}, {"settings", settings_to_json(Settings::default_for(0))}});
  EXPECT_EQ(page.log, Log{"apply"});
  EXPECT_EQ(page.posted, std::vector<json>{json({{"type", "problem"},
                                                 {"text", "Another program has taken Ctrl+S."}})});
}

// The real apply over the real settings file code: a save that changes only the language gets
// the settings in the new language first, the window its new title, and then "saved".
class SettingsProtocolWithApply : public testing::Test {
 protected:
  struct Program : test::FakeHost {
    using FakeHost::FakeHost;
    SettingsPageHost* page = nullptr;
    void push_settings() override { tessivo::push_settings(*page); }
  };
  // Reads the settings in force from the program and applies through it.
  struct Page : FakePage {
    Program* program = nullptr;
    std::shared_ptr<const Settings> settings_in_force() override {
      return program->state->settings;
    }
  };

  void SetUp() override {
    program.state = test::FakeState{"C:\\t\\settings.toml", std::nullopt,
                                    std::make_shared<const Settings>(Settings::default_for(0))};
    program.page = &page;
    page.program = &program;
    page.apply = [this](Settings s) { return tessivo::apply_settings(program, std::move(s)); };
  }
  std::shared_ptr<const Settings> in_force() const { return program.state->settings; }

  LanguageScope english{0};
  test::FakeClock clock;
  test::CallLog calls;
  Program program{clock, calls};
  Page page;
};

TEST_F(SettingsProtocolWithApply, ALanguageChangeSendsTheNewTextsBeforeSaved) {
  json settings = settings_to_json(*in_force());
  settings["language"] = "de";
  send(page, {{"type", "save"}, {"settings", settings}});

  EXPECT_EQ(page.posted_types(), (Log{"settings", "updates", "models", "saved"}));
  EXPECT_EQ(page.log, (Log{"apply", "title Einstellungen — Tessivo"}));
  const json& pushed = page.posted[0];
  EXPECT_EQ(pushed["language"], "de");
  EXPECT_EQ(pushed["texts"], translation_section("settings"));
  EXPECT_EQ(pushed["settings"]["language"], "de");
  EXPECT_EQ(pushed["defaults"], settings_to_json(Settings::default_for(code("de"))));
  // The buttons that were English defaults are the German ones now.
  EXPECT_EQ(pushed["settings"]["buttons"], pushed["defaults"]["buttons"]);
  EXPECT_NE(program.fake_files.bytes("C:\\t\\settings.toml"), "(none)");
  EXPECT_EQ(current_language.load(), code("de"));
}

TEST_F(SettingsProtocolWithApply, AFileThatIsNotWrittenIsAProblemAndChangesNothing) {
  program.fake_files.write_error = denied;
  json settings = settings_to_json(*in_force());
  settings["width"] = 9;
  send(page, {{"type", "save"}, {"settings", settings}});
  ASSERT_EQ(page.posted_types(), Log{"problem"});
  EXPECT_NE(page.posted[0]["text"].get<std::string>().find("Access is denied."), std::string::npos);
  EXPECT_EQ(*in_force(), Settings::default_for(0));
}

TEST(SettingsProtocol, ReadyIsAnsweredWithInit) {
  FakePage page;
  page.signed_in = true;
  send(page, {{"type", "ready"}});
  ASSERT_EQ(page.posted.size(), 1u);
  EXPECT_EQ(page.log, Log{});
  const json& init = page.posted[0];
  json expected = {
      {"type", "init"},
      {"settings", settings_to_json(*page.settings)},
      {"defaults", settings_to_json(Settings::default_for(0))},
      {"signedIn", true},
      {"updates", page.updates},
      {"models", page.models},
      {"file", "C:\\Users\\Ana\\AppData\\Roaming\\Tessivo\\settings.toml"},
      {"defaultFolder", "C:\\Users\\Ana\\Pictures\\Screenshots"},
      {"icons",
       {{"pencil", icon_parts_json(icon_parts(IconId::Pencil))},
        {"save", icon_parts_json(icon_parts(IconId::Save))},
        {"images", icon_parts_json(icon_parts(IconId::Images))},
        {"question", icon_parts_json(icon_parts(IconId::Question))}}},
      {"version", version_text(current_version())},
  };
  expected = add_settings_page_texts(std::move(expected), std::string("~"));
  EXPECT_EQ(init, expected);
  EXPECT_EQ(init["language"], "en");
  EXPECT_EQ(init["texts"], json::object());
  EXPECT_EQ(init["rightToLeft"], false);
  EXPECT_EQ(init["languages"].size(), kLanguageCount);
  EXPECT_EQ(init["tools"].size(), 8u);
  EXPECT_EQ(init["names"]["~"], "~");
}

TEST(SettingsProtocol, InitSaysWhetherAnyoneIsSignedIn) {
  const std::pair<std::optional<bool>, json> cases[] = {
      {std::nullopt, nullptr}, {true, true}, {false, false}};
  for (const auto& [state, expected] : cases) {
    FakePage page;
    page.signed_in = state;
    EXPECT_EQ(settings_init_message(page)["signedIn"], expected);
  }
}

TEST(SettingsProtocol, InitInGerman) {
  LanguageScope german(code("de"));
  FakePage page;
  page.left_of_1 = "^";
  const json init = settings_init_message(page);
  EXPECT_EQ(init["language"], "de");
  EXPECT_EQ(init["rightToLeft"], false);
  EXPECT_EQ(init["texts"], translation_section("settings"));
  EXPECT_EQ(init["defaults"], settings_to_json(Settings::default_for(code("de"))));
  EXPECT_NE(init["defaults"]["buttons"], settings_to_json(Settings::default_for(0))["buttons"]);
  EXPECT_EQ(init["names"]["~"], "^");
  EXPECT_EQ(init["tools"][0]["name"], std::string(translate("Pencil")));
  EXPECT_EQ(settings_window_title(), "Einstellungen — Tessivo");
}

TEST(SettingsProtocol, Pushes) {
  FakePage page;
  push_settings(page);
  EXPECT_EQ(page.take_log(), Log{"title Settings — Tessivo"});
  EXPECT_EQ(page.posted_types(), (Log{"settings", "updates", "models"}));
  EXPECT_EQ(page.posted[0],
            add_settings_page_texts({{"type", "settings"},
                                     {"settings", settings_to_json(*page.settings)},
                                     {"defaults", settings_to_json(Settings::default_for(0))}},
                                    std::string("~")));
  EXPECT_EQ(page.posted[1], json({{"type", "updates"}, {"updates", page.updates}}));
  EXPECT_EQ(page.posted[2], json({{"type", "models"}, {"models", page.models}}));
  page.take_posted();

  page.window_open = false;  // the title only while open; the posts are the window's to drop
  push_settings(page);
  EXPECT_EQ(page.log, Log{});

  page.take_posted();
  push_account(page, true);
  push_account(page, false);
  push_file_problem(page, "line 3: expected `=`");
  push_updates(page, {{"state", "checking"}});
  push_models(page, {{"state", "paused"}});
  EXPECT_EQ(page.posted, (std::vector<json>{
                             {{"type", "account"}, {"signedIn", true}},
                             {{"type", "account"}, {"signedIn", false}},
                             {{"type", "fileProblem"}, {"text", "line 3: expected `=`"}},
                             {{"type", "updates"}, {"updates", {{"state", "checking"}}}},
                             {{"type", "models"}, {"models", {{"state", "paused"}}}},
                         }));
}

TEST(SettingsProtocol, LicensesIsAnsweredEachTimeItIsAsked) {
  FakePage page;
  send(page, {{"type", "licenses"}});
  send(page, {{"type", "licenses"}, {"extra", 1}});
  ASSERT_EQ(page.posted.size(), 2u);
  EXPECT_EQ(page.posted[0], licenses_message());
  EXPECT_EQ(page.posted[1], page.posted[0]);
  EXPECT_TRUE(page.posted[0]["components"].is_array());
  EXPECT_EQ(page.log, Log{});
}

TEST(SettingsProtocol, SaveFolderOrDefault) {
  FakePage page;
  EXPECT_EQ(save_folder_or_default(page, std::nullopt), page.default_folder);
  EXPECT_EQ(save_folder_or_default(page, " \t "), page.default_folder);
  EXPECT_EQ(save_folder_or_default(page, " E:\\Bilder "), u"E:\\Bilder");
  EXPECT_EQ(save_folder_or_default(page, "relative"), u"relative");
}

}  // namespace
}  // namespace tessivo
