#include "query/encoders.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "shell/address.h"

namespace tessivo {
namespace {

std::vector<uint8_t> bytes_of(std::string_view s) { return {s.begin(), s.end()}; }

TEST(HtmlEscape, Cases) {
  const struct {
    std::string_view text, expected;
  } cases[] = {
      {"a & b", "a &amp; b"},     {"\"q\" <b>x</b>", "&quot;q&quot; &lt;b&gt;x&lt;/b&gt;"},
      {"&amp;", "&amp;amp;"},  // escaped once more, never taken as already escaped
      {"it's é 中", "it's é 中"}, {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(html_escape(c.text), c.expected) << c.text;
}

TEST(Base64Encode, Cases) {
  const struct {
    std::string_view bytes, expected;
  } cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"ab", "YWI="},
      {"abc", "YWJj"},
      {"foobar", "Zm9vYmFy"},
      {"\xff\xfe\xfd", "//79"},
      {"\xfb\xff", "+/8="},
      {std::string_view("\0\0\0\0", 4), "AAAAAA=="},
  };
  for (const auto& c : cases) EXPECT_EQ(base64_encode(bytes_of(c.bytes)), c.expected) << c.expected;
}

TEST(Base64Encode, EveryByteValueAtEveryOffsetDecodesBack) {
  constexpr std::string_view alphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (std::size_t size : {766u, 767u, 768u}) {
    std::vector<uint8_t> bytes(size);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 151 + (i >> 8));
    const std::string text = base64_encode(bytes);
    ASSERT_EQ(text.size(), (bytes.size() + 2) / 3 * 4);
    std::vector<uint8_t> back;
    uint32_t bits = 0;
    int count = 0;
    for (const char ch : text) {
      if (ch == '=') break;
      const auto at = alphabet.find(ch);
      ASSERT_NE(at, std::string_view::npos) << ch;
      bits = bits << 6 | uint32_t(at);
      count += 6;
      if (count >= 8) {
        count -= 8;
        back.push_back(uint8_t(bits >> count));
      }
    }
    EXPECT_EQ(back, bytes) << size;
  }
}

TEST(PercentEncode, QueryCases) {
  EXPECT_EQ(percent_encode("a & b"), "a%20%26%20b");
  EXPECT_EQ(percent_encode("é"), "%C3%A9");
  EXPECT_EQ(percent_encode("A-z_0.9~+/?"), "A-z_0.9~%2B%2F%3F");
}

TEST(JsStringLiteral, Cases) {
  const struct {
    std::string_view text, expected;
  } cases[] = {
      {"", R"("")"},
      {"plain", R"("plain")"},
      {"a\"b\\c", R"("a\"b\\c")"},
      {"line\nfeed\rreturn", R"("line\nfeed\rreturn")"},
      {"tab\there", R"("tab\u0009here")"},
      {std::string_view("nul\0\x1f\x7f", 6), "\"nul\\u0000\\u001f\x7f\""},
      {"\u2028 \u2029 \u2027 \u202a", "\"\\u2028 \\u2029 \u2027 \u202a\""},
      {"</script> 'single' é 😀", R"("</script> 'single' é 😀")"},
  };
  for (const auto& c : cases) EXPECT_EQ(js_string_literal(c.text), c.expected) << c.text;
}

TEST(JsStringLiteral, InlineScriptFormHidesEveryLessThan) {
  EXPECT_EQ(inline_script_string_literal("a</script><b>\"\n"), R"("a\u003c/script>\u003cb>\"\n")");
}

// Random texts of everything a literal must carry read back through a JSON parser as given.
TEST(JsStringLiteral, RandomTextsReadBackAsJson) {
  const std::vector<std::string> pieces = {
      "\"",     "\\",     "\n",     "\r",     "\t",    std::string(1, '\0'),
      "\x01",   "\x1f",   " ",      "a",      "Z",     "'",
      "/",      "<",      "\x7f",   "é",      "中",    "😀",
      "\u2028", "\u2029", "\u00a0", "\u2027", "\ufeff"};
  std::mt19937 random(22);
  for (int round = 0; round < 2000; ++round) {
    std::string text;
    const int length = int(random() % 24);
    for (int i = 0; i < length; ++i) text += pieces[random() % pieces.size()];
    for (const auto& literal : {js_string_literal(text), inline_script_string_literal(text)}) {
      const auto parsed = nlohmann::json::parse(literal, nullptr, false);
      ASSERT_TRUE(parsed.is_string()) << literal;
      ASSERT_EQ(parsed.get<std::string>(), text) << literal;
      // No control character and no raw line terminator of a script is left.
      for (const unsigned char ch : literal) ASSERT_GE(ch, 0x20) << literal;
      ASSERT_EQ(literal.find("\u2028"), std::string::npos) << literal;
      ASSERT_EQ(literal.find("\u2029"), std::string::npos) << literal;
    }
  }
}

}  // namespace
}  // namespace tessivo
