#include "base/json_text.h"

#include <gtest/gtest.h>

#include <string>

namespace tessivo {
namespace {

using nlohmann::json;

TEST(JsonStrict, ReadsWhatTheUsualParserReads) {
  const std::string texts[] = {
      R"({"type":"save","settings":{"save":{"folder":"C:\\x"},"colors":["#fff",null]}})",
      R"([{"a":1},{"a":2}])",  // the same name in sibling objects is fine
      R"( 12.5 )",
      R"("\u00e9")",
  };
  for (const std::string& text : texts) {
    const auto parsed = parse_json_strict(text);
    ASSERT_TRUE(parsed) << text;
    EXPECT_EQ(*parsed, json::parse(text)) << text;
  }
}

TEST(JsonStrict, RefusesANameGivenTwiceAtAnyDepth) {
  const std::pair<std::string, std::string> cases[] = {
      {R"({"type":"a","type":"b"})", "type"},
      {R"({"settings":{"width":2,"save":{"ask":true,"ask":false}}})", "ask"},
      {R"({"a":[{"b":{"c":[1,{"d":1,"e":2,"d":3}]}}]})", "d"},
      {R"({"x":{},"x":{}})", "x"},
  };
  for (const auto& [text, name] : cases) {
    const auto parsed = parse_json_strict(text);
    ASSERT_FALSE(parsed) << text;
    EXPECT_EQ(parsed.error().repeated, name) << text;
  }
}

TEST(JsonStrict, RefusesWhatIsNoJson) {
  const std::string texts[] = {"",    "{",        R"({"a":1} x)", R"({"a":1}{"b":2})",
                               "nul", "\"\xff\"", "// c\n1"};
  for (const std::string& text : texts) {
    const auto parsed = parse_json_strict(text);
    ASSERT_FALSE(parsed) << text;
    EXPECT_EQ(parsed.error().repeated, "") << text;
  }
}

TEST(JsonText, ReplacesIllFormedUtf8AndSortsMembers) {
  const json value = {{"path", std::string("C:\\a\xff"
                                           "b")},
                      {"b", 1},
                      {"a", "\xc3\xa9"}};
  EXPECT_EQ(json_text(value),
            "{\"a\":\"\xc3\xa9\",\"b\":1,\"path\":\"C:\\\\a\xef\xbf\xbd"
            "b\"}");
}

}  // namespace
}  // namespace tessivo
