#include "mask/pattern.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/utf.h"
#include "mask/pattern_rewrite.h"
#include "mask/rule_checks.h"
#include "mask/rules.h"

namespace tessivo {
namespace {

const std::string members = R"(A-Za-z0-9_\p{Alphabetic}\p{M}\p{Nd}\p{Pc}\x{200C}\x{200D})";
const std::string word = "[" + members + "]";
const std::string spaces =
    R"(\x{9}-\x{D} \x{85}\x{A0}\x{1680}\x{2000}-\x{200A}\x{2028}\x{2029}\x{202F}\x{205F}\x{3000})";

struct RewriteCase {
  const char* name;
  std::string pattern;
  std::string rewritten;
};

class Rewrite : public ::testing::TestWithParam<RewriteCase> {};

TEST_P(Rewrite, SpellsOutUnicodeEscapes) {
  const auto out = rewrite_unicode_escapes(GetParam().pattern);
  ASSERT_TRUE(out.has_value()) << out.error().text();
  EXPECT_EQ(*out, GetParam().rewritten);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Rewrite,
    ::testing::Values(
        RewriteCase{"space", R"(a\sb\Sc)", "a[" + spaces + "]b[^" + spaces + "]c"},
        RewriteCase{"word", R"(\w\W)", word + "[^" + members + "]"},
        RewriteCase{"boundary", R"(\b-)",
                    "(?:(?<=" + word + ")(?!" + word + ")|(?<!" + word + ")(?!(?!" + word + ")))-"},
        RewriteCase{"boundary_before_a_word_literal", R"(\bsk-)", "s(?<!" + word + "(?s:.))k-"},
        RewriteCase{
            "boundary_before_an_optional_literal", R"(\bs?)",
            "(?:(?<=" + word + ")(?!" + word + ")|(?<!" + word + ")(?!(?!" + word + ")))s?"},
        RewriteCase{"not_boundary", R"(\B)",
                    "(?:(?<=" + word + ")(?!(?!" + word + "))|(?<!" + word + ")(?!" + word + "))"},
        RewriteCase{"inside_a_class", R"([^\s"'][\w.][\S])",
                    "[^" + spaces + R"("'][)" + members + R"(.][\P{White_Space}])"},
        RewriteCase{"backspace_in_a_class_stays", R"([\b])", R"([\b])"},
        RewriteCase{"closing_bracket_first", R"([]\s])", "[]" + spaces + "]"},
        RewriteCase{"posix_class_kept", R"([[:alpha:]\s])", "[[:alpha:]" + spaces + "]"},
        RewriteCase{"escaped_backslash", R"(\\s\\b)", R"(\\s\\b)"},
        RewriteCase{"quoted", R"(\Q\s[\E\s)", R"(\Q\s[\E[)" + spaces + "]"},
        // ASCII digits first, so that the engine sees where a match can start.
        RewriteCase{"digit", R"(\d{2}[\d])", R"((?:[0-9]|(?=[^\x{0}-\x{7F}])\d){2}[\d])"},
        RewriteCase{"other_escapes_kept", R"(\.\-\x{41}\p{L}[\-\]])", R"(\.\-\x{41}\p{L}[\-\]])"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Rewrite, RefusesWhatHasNoPropertyForm) {
  EXPECT_FALSE(rewrite_unicode_escapes(R"([\W])").has_value());
  EXPECT_FALSE(rewrite_unicode_escapes(R"([abc)").has_value());
  EXPECT_FALSE(rewrite_unicode_escapes("abc\\").has_value());
}

struct EngineCase {
  const char* name;
  std::string pattern;
  std::string text;
  std::optional<std::string> match;  // the first match's text, or none
};

class Engine : public ::testing::TestWithParam<EngineCase> {};

TEST_P(Engine, GivesUnicodesMeaning) {
  const EngineCase& c = GetParam();
  const auto pattern = Pattern::compile(c.pattern);
  ASSERT_TRUE(pattern.has_value()) << pattern.error().text();
  Matcher matcher;
  const auto m = matcher.find(*pattern, c.text, 0);
  std::optional<std::string> got;
  if (m) got = c.text.substr(m->whole.start, m->whole.end - m->whole.start);
  EXPECT_EQ(got, c.match);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Engine,
    ::testing::Values(
        EngineCase{"mongolian_vowel_separator_is_not_space", R"(a\sb)", "a\u180Eb", std::nullopt},
        EngineCase{"next_line_is_space", R"(a\sb)", "a\u0085b", "a\u0085b"},
        EngineCase{"no_break_space_is_space", R"(a\sb)", "a\u00A0b", "a\u00A0b"},
        EngineCase{"space_in_a_negated_class", R"([^\s]+)", " ab\u180Ec d", "ab\u180Ec"},
        EngineCase{"combining_mark_is_word", R"(\w+)", "cafe\u0301!", "cafe\u0301"},
        EngineCase{"no_boundary_before_a_mark", R"(\bcafe\b)", "cafe\u0301", std::nullopt},
        EngineCase{"superscript_two_is_not_word", R"(\w+)", "x\u00B2", "x"},
        EngineCase{"boundary_before_superscript_two", R"(\bx\b)", "x\u00B2", "x"},
        EngineCase{"connector_punctuation_is_word", R"(\w+)", "a\u203Fb\uFE4Fc", "a\u203Fb\uFE4Fc"},
        EngineCase{"join_controls_are_word", R"(\w+)", "a\u200Cb\u200Dc", "a\u200Cb\u200Dc"},
        EngineCase{"non_ascii_letters_are_word", R"(\b\w+\b)",
                   " \u043F\u0430\u0440\u043E\u043B\u044C ",
                   "\u043F\u0430\u0440\u043E\u043B\u044C"},
        EngineCase{"digit_is_any_decimal_digit", R"(\d+)", "x\u0661\u0662\u0663",
                   "\u0661\u0662\u0663"},
        EngineCase{"ascii_range_stays_ascii", R"([0-9]+)", "\u0661\u0662 42", "42"},
        EngineCase{"kelvin_sign_under_ignore_case", R"((?i)^[A-Za-z]+$)", "\u212A\u017F",
                   "\u212A\u017F"},
        EngineCase{"kelvin_sign_without_ignore_case", R"(^[A-Za-z]+$)", "\u212A", std::nullopt},
        EngineCase{"dotted_capital_i_does_not_fold", R"((?i)^[A-Za-z]$)", "\u0130", std::nullopt},
        EngineCase{"dotless_small_i_does_not_fold", R"((?i)^[A-Za-z]$)", "\u0131", std::nullopt},
        EngineCase{"cyrillic_folds", R"((?i)пароль)", "ПАРОЛЬ", "ПАРОЛЬ"},
        EngineCase{"literal_after_boundary_not_after_a_word", R"(\bab)", "cab ab", "ab"},
        EngineCase{"literal_after_boundary_not_after_a_mark", R"(\bab)", "e\u0301ab", std::nullopt},
        EngineCase{"literal_after_boundary_after_a_line_feed", R"(\bab)", "x\nab", "ab"},
        EngineCase{"literal_after_boundary_at_the_start", R"(\bab)", "ab", "ab"},
        EngineCase{"literal_after_boundary_folds", R"((?i)\bkey)", "\u212Aey", "\u212Aey"},
        EngineCase{"literal_after_boundary_repeated", R"(\ba+)", "baa aa", "aa"}),
    [](const auto& info) { return std::string(info.param.name); });

// The rewritten \s lists White_Space's characters; the engine's own property must agree on
// every code point, and so must the checks' is_white_space.
TEST(Engine, SpelledOutSpaceIsTheWhiteSpaceProperty) {
  const auto listed = Pattern::compile(R"(^\s$)");
  const auto property = Pattern::compile(R"(^\p{White_Space}$)");
  ASSERT_TRUE(listed && property);
  Matcher matcher;
  std::string one;
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    one.clear();
    append_utf8(one, c);
    const bool by_list = matcher.find(*listed, one, 0).has_value();
    ASSERT_EQ(by_list, matcher.find(*property, one, 0).has_value()) << static_cast<uint32_t>(c);
    ASSERT_EQ(by_list, is_white_space(c)) << static_cast<uint32_t>(c);
  }
}

TEST(Matcher, SearchesAroundBrokenUtf8) {
  const auto pattern = Pattern::compile(R"(\d+)");
  ASSERT_TRUE(pattern.has_value());
  const std::string text =
      "\xFF"
      "12\xE2\x82"
      "34\xC3";
  Matcher matcher;
  const auto first = matcher.find(*pattern, text, 0);
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->whole.start, 1u);
  EXPECT_EQ(first->whole.end, 3u);
  const auto second = matcher.find(*pattern, text, first->whole.end);
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(second->whole.start, 5u);
  EXPECT_EQ(second->whole.end, 7u);
  EXPECT_FALSE(matcher.find(*pattern, text, second->whole.end).has_value());
}

TEST(Matcher, GivesGroupOneWhenItTookPart) {
  const auto pattern = Pattern::compile(R"(a(b)?c)");
  ASSERT_TRUE(pattern.has_value());
  Matcher matcher;
  const auto with = matcher.find(*pattern, "xabc", 0);
  ASSERT_TRUE(with && with->group1);
  EXPECT_EQ(with->group1->start, 2u);
  EXPECT_EQ(with->group1->end, 3u);
  const auto without = matcher.find(*pattern, "ac", 0);
  ASSERT_TRUE(without.has_value());
  EXPECT_FALSE(without->group1.has_value());
}

TEST(Pattern, EveryRuleCompiles) {
  for (const MaskRule& rule : mask_rules()) {
    const auto pattern = Pattern::compile(rule.pattern);
    EXPECT_TRUE(pattern.has_value()) << rule.name << ": " << pattern.error().text();
  }
}

TEST(Pattern, ARefusedPatternIsReportedAsOneOfTheRules) {
  const auto refused = Pattern::compile("(abc");
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().text().rfind("a pattern of the masking rules: ", 0), 0u)
      << refused.error().text();
  EXPECT_NE(refused.error().text().find("offset 4"), std::string::npos) << refused.error().text();
  const auto unrewritable = Pattern::compile(R"([\W])");
  ASSERT_FALSE(unrewritable.has_value());
  EXPECT_EQ(unrewritable.error().text().rfind("a pattern of the masking rules: ", 0), 0u);
}

TEST(LazyPattern, CompilesOnceForAllThreads) {
  LazyPattern lazy(R"(\bx+\b)");
  std::vector<const Pattern*> seen(8, nullptr);
  std::vector<std::thread> threads;
  for (auto& slot : seen) threads.emplace_back([&lazy, &slot] { slot = lazy.get(); });
  for (auto& t : threads) t.join();
  ASSERT_NE(seen[0], nullptr);
  EXPECT_EQ(std::set<const Pattern*>(seen.begin(), seen.end()).size(), 1u);
}

TEST(LazyPattern, ARefusedPatternFindsNothing) {
  LazyPattern lazy("(unclosed");
  EXPECT_EQ(lazy.get(), nullptr);
  EXPECT_EQ(lazy.get(), nullptr);
}

}  // namespace
}  // namespace tessivo
