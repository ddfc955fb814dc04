#include "text/page_texts.h"

#include <gtest/gtest.h>

#include <string>

#include "language_scope.h"
#include "text/text.h"

namespace tessivo {
namespace {

using nlohmann::json;

TEST(LanguageList, WholeRangeAndPart) {
  const json all = language_list(0, kLanguageCount);
  ASSERT_EQ(all.size(), 50u);
  EXPECT_EQ(all.front(), json({{"code", "en"}, {"native", "English"}}));
  EXPECT_EQ(all.back(), json({{"code", "et"}, {"native", "Eesti"}}));
  EXPECT_EQ(all[22], json({{"code", "fil"}, {"native", "Filipino"}}));
  const json part = language_list(9, 11);
  EXPECT_EQ(part,
            json::parse(R"([{"code":"ja","native":"日本語"},{"code":"de","native":"Deutsch"}])"));
  EXPECT_EQ(language_list(48, 100).size(), 2u);
  EXPECT_TRUE(language_list(5, 5).is_array());
  EXPECT_TRUE(language_list(5, 5).empty());
}

TEST(ToolList, LettersAndNamesInTheOrderGiven) {
  test::LanguageScope german(test::code("de"));
  const Tool all[] = {Tool::Pencil,    Tool::Brush,           Tool::Line, Tool::Arrow,
                      Tool::Rectangle, Tool::FilledRectangle, Tool::Text, Tool::MagicPencil};
  std::string letters;
  for (const json& item : tool_list(all)) letters += item.at("key").get<std::string>();
  EXPECT_EQ(letters, "PBLARFNM");
  const Tool some[] = {Tool::MagicPencil, Tool::Pencil};
  EXPECT_EQ(tool_list(some), json::parse(R"([{"key":"M","name":"Zauberstift"},
                                             {"key":"P","name":"Stift"}])"));
}

TEST(KeyNames, EnglishHoldsPrintScreenAndTheKeyLeftOf1) {
  test::LanguageScope english(0);
  EXPECT_EQ(key_names(std::nullopt), json({{"PrintScreen", "PrtSc"}}));
  EXPECT_EQ(key_names("`"), json({{"PrintScreen", "PrtSc"}, {"~", "`"}}));
}

TEST(KeyNames, ClipKeysReplaceAndAdd) {
  const json clip = {
      {"keys.PrintScreen", "Druck"},    {"keys.Ctrl", "Strg"}, {"keys.", "empty name"},
      {"scenes.keys.Alt", "not a key"}, {"keys.Shift", 5},     {"ui.title", "T"}};
  EXPECT_EQ(key_names_from(clip, "^"),
            json({{"PrintScreen", "Druck"}, {"Ctrl", "Strg"}, {"", "empty name"}, {"~", "^"}}));
  EXPECT_EQ(key_names_from(json::object(), std::nullopt), json({{"PrintScreen", "PrtSc"}}));
}

TEST(SettingsPageTexts, OnlyObjectsGetTheTexts) {
  test::LanguageScope arabic(test::code("ar"));
  const json array = json::array({1, "two"});
  EXPECT_EQ(add_settings_page_texts(array, "ذ"), array);
  EXPECT_EQ(add_settings_page_texts(json("text"), std::nullopt), json("text"));

  const json in = {{"type", "init"}, {"language", "xx"}, {"names", 0}};
  const json out = add_settings_page_texts(in, "ذ");
  EXPECT_EQ(out.at("type"), "init");
  EXPECT_EQ(out.at("language"), "ar");
  EXPECT_EQ(out.at("rightToLeft"), true);
  EXPECT_TRUE(out.at("texts").is_object());
  EXPECT_EQ(out.at("languages"), language_list(0, kLanguageCount));
  ASSERT_EQ(out.at("tools").size(), 8u);
  EXPECT_EQ(out.at("tools")[7].at("key"), "M");
  // The key names of the document's "clip" section, the label of the key left of 1 over them.
  EXPECT_EQ(out.at("names"), key_names_from(translation_section("clip"), "ذ"));
  EXPECT_EQ(out.at("names").at("~"), "ذ");
  EXPECT_EQ(out.size(), 7u);
}

TEST(SettingsPageTexts, LeftToRightLanguage) {
  test::LanguageScope german(test::code("de"));
  const json out = add_settings_page_texts(json::object(), std::nullopt);
  EXPECT_EQ(out.at("language"), "de");
  EXPECT_EQ(out.at("rightToLeft"), false);
  EXPECT_EQ(out.at("texts"), translation_section("settings"));
  EXPECT_EQ(out.at("tools")[0], json({{"key", "P"}, {"name", "Stift"}}));
  EXPECT_EQ(out.at("names"), key_names(std::nullopt));
}

}  // namespace
}  // namespace tessivo
