// The rewritten rule patterns are tuned for the engine (ASCII first, literals before their
// boundary test, White_Space listed); they must find exactly what the plain property forms
// find. Compared match by match over generated texts full of the characters that matter.
#include <gtest/gtest.h>
#include <pcre2.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "mask/pattern.h"
#include "mask/rules.h"

namespace tessivo {
namespace {

// Unicode's \s and \b written the obvious way, with no tuning.
std::string plain_form(std::string_view pattern) {
  const std::string w = R"([\p{Alphabetic}\p{M}\p{Nd}\p{Pc}\x{200C}\x{200D}])";
  const std::string boundary = "(?:(?<=" + w + ")(?!" + w + ")|(?<!" + w + ")(?=" + w + "))";
  std::string out;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '\\' && i + 1 < pattern.size()) {
      const char e = pattern[i + 1];
      if (e == 's')
        out += R"(\p{White_Space})";
      else if (e == 'b')
        out += boundary;
      else
        out.append(pattern.substr(i, 2));
      ++i;
    } else {
      out.push_back(pattern[i]);
    }
  }
  return out;
}

struct PlainPattern {
  explicit PlainPattern(const std::string& source) {
    int code = 0;
    PCRE2_SIZE offset = 0;
    re.reset(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(source.data()), source.size(),
                           PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF, &code, &offset,
                           nullptr));
  }
  std::unique_ptr<pcre2_code, decltype(&pcre2_code_free)> re{nullptr, pcre2_code_free};
};

using Matches = std::vector<std::vector<std::size_t>>;

Matches plain_matches(const PlainPattern& p, std::string_view text) {
  Matches out;
  std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)> data(
      pcre2_match_data_create(4, nullptr), pcre2_match_data_free);
  std::size_t from = 0;
  while (from <= text.size()) {
    const int rc = pcre2_match(p.re.get(), reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(),
                               from, 0, data.get(), nullptr);
    if (rc < 0) break;
    const PCRE2_SIZE* v = pcre2_get_ovector_pointer(data.get());
    out.push_back({v[0], v[1], rc > 1 ? v[2] : PCRE2_UNSET, rc > 1 ? v[3] : PCRE2_UNSET});
    if (v[1] == v[0]) break;
    from = v[1];
  }
  return out;
}

Matches tuned_matches(const Pattern& p, std::string_view text) {
  Matches out;
  Matcher matcher;
  std::size_t from = 0;
  while (auto m = matcher.find(p, text, from)) {
    out.push_back({m->whole.start, m->whole.end, m->group1 ? m->group1->start : PCRE2_UNSET,
                   m->group1 ? m->group1->end : PCRE2_UNSET});
    if (m->whole.end == m->whole.start) break;
    from = m->whole.end;
  }
  return out;
}

// Pieces that the rules react to, and the characters where Unicode and PCRE2 disagree.
const std::vector<std::string> pieces{"a",          "Z",
                                      "k",          "s",
                                      "0",          "1",
                                      "9",          "4111",
                                      "1234567890", "255",
                                      "_",          "-",
                                      ".",          ":",
                                      "::",         "@",
                                      "/",          "+",
                                      "(",          ")",
                                      "=",          "\"",
                                      "'",          " ",
                                      "\n",         "\t",
                                      "sk-",        "ghp_",
                                      "AKIA",       "xoxb-",
                                      "eyJ",        "password",
                                      "Token",      "bearer ",
                                      "user",       "@mail.com",
                                      ".org",       "DE89",
                                      "AT61",       "+7",
                                      "8 ",         "O",
                                      "l",          "I",
                                      "\u00D8",     "\u043E",
                                      "\u00E9",     "e\u0301",
                                      "\u00B2",     "\u203F",
                                      "\u200D",     "\u180E",
                                      "\u00A0",     "\u0663",
                                      "\u212A",     "\u017F",
                                      "\u0130",     "\u043F\u0430\u0440\u043E\u043B\u044C",
                                      "\xFF",       "\xE2\x82",
                                      "\xC3"};

std::string generated_text(uint32_t& state) {
  std::string text;
  const auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  };
  const uint32_t count = 5 + next() % 40;
  for (uint32_t i = 0; i < count; ++i) {
    const std::string& piece = pieces[next() % pieces.size()];
    // Runs of one piece build numbers, tokens and dotted groups.
    const uint32_t times = next() % 4 == 0 ? 1 + next() % 24 : 1;
    for (uint32_t k = 0; k < times; ++k) text += piece;
  }
  return text;
}

TEST(RewriteEquivalence, TunedPatternsFindWhatThePlainFormsFind) {
  for (const MaskRule& rule : mask_rules()) {
    const auto tuned = Pattern::compile(rule.pattern);
    ASSERT_TRUE(tuned.has_value()) << rule.name;
    const PlainPattern plain(plain_form(rule.pattern));
    ASSERT_NE(plain.re, nullptr) << rule.name;
    uint32_t state = 2024;
    std::size_t with_matches = 0;
    for (int i = 0; i < 2000; ++i) {
      const std::string text = generated_text(state);
      const Matches expected = plain_matches(plain, text);
      with_matches += expected.empty() ? 0 : 1;
      ASSERT_EQ(tuned_matches(*tuned, text), expected) << rule.name << " on: " << text;
    }
    // The comparison means something only when the texts give matches.
    EXPECT_GT(with_matches, 10u) << rule.name;
  }
}

}  // namespace
}  // namespace tessivo
