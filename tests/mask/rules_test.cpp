#include "mask/rules.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/utf.h"
#include "mask/rule_checks.h"

namespace tessivo {
namespace {

std::vector<std::string> texts(std::string_view text, const std::vector<PrivateSpan>& spans) {
  std::vector<std::string> out;
  for (const PrivateSpan& s : spans) out.emplace_back(text.substr(s.start, s.end - s.start));
  return out;
}

using Found = std::vector<std::pair<PrivateKind, std::string>>;

Found found(std::string_view text) {
  Found out;
  for (const PrivateSpan& s : find_private_spans(text)) {
    out.emplace_back(s.kind, std::string(text.substr(s.start, s.end - s.start)));
  }
  return out;
}

TEST(MaskRules, AreElevenInTheirOrderWithTheirKinds) {
  const std::vector<std::pair<std::string_view, PrivateKind>> expected{
      {"ServiceToken", PrivateKind::Secret},         {"LabelledSecret", PrivateKind::Secret},
      {"BearerToken", PrivateKind::Secret},          {"TokenLike", PrivateKind::Secret},
      {"CardNumber", PrivateKind::AccountNumber},    {"Iban", PrivateKind::AccountNumber},
      {"AccountDigits", PrivateKind::AccountNumber}, {"Email", PrivateKind::Email},
      {"PhoneNumber", PrivateKind::Phone},           {"Ipv4Address", PrivateKind::IpAddress},
      {"Ipv6Address", PrivateKind::IpAddress}};
  const auto rules = mask_rules();
  ASSERT_EQ(rules.size(), expected.size());
  for (std::size_t i = 0; i < rules.size(); ++i) {
    EXPECT_EQ(rules[i].name, expected[i].first);
    EXPECT_EQ(rules[i].kind, expected[i].second) << rules[i].name;
  }
}

TEST(MaskRules, LabelsOfTheKinds) {
  EXPECT_EQ(private_kind_label(PrivateKind::Secret), "secret");
  EXPECT_EQ(private_kind_label(PrivateKind::AccountNumber), "account number");
  EXPECT_EQ(private_kind_label(PrivateKind::Email), "e-mail");
  EXPECT_EQ(private_kind_label(PrivateKind::Phone), "phone");
  EXPECT_EQ(private_kind_label(PrivateKind::Name), "name");
  EXPECT_EQ(private_kind_label(PrivateKind::Address), "address");
  EXPECT_EQ(private_kind_label(PrivateKind::Date), "date");
  EXPECT_EQ(private_kind_label(PrivateKind::Link), "link");
  EXPECT_EQ(private_kind_label(PrivateKind::IpAddress), "IP address");
}

struct RuleCase {
  const char* name;
  std::string_view rule;
  std::string text;
  std::vector<std::string> spans;  // the texts of the rule's spans, in order
};

class OneRule : public ::testing::TestWithParam<RuleCase> {};

TEST_P(OneRule, FindsItsSpans) {
  const RuleCase& c = GetParam();
  const std::vector<PrivateSpan> spans = find_rule_spans(c.rule, c.text);
  EXPECT_EQ(texts(c.text, spans), c.spans);
  for (const PrivateSpan& s : spans) {
    EXPECT_TRUE(is_char_boundary(c.text, s.start) && is_char_boundary(c.text, s.end));
  }
}

// 36 varied letters and digits.
const std::string alnum36 = "aB3dE5fG7hJ9kL1mN2pQ4rS6tU8vW0xY2zA4";

INSTANTIATE_TEST_SUITE_P(
    ServiceToken, OneRule,
    ::testing::Values(
        RuleCase{"openai",
                 "ServiceToken",
                 "key sk-" + alnum36.substr(0, 20) + " end",
                 {"sk-" + alnum36.substr(0, 20)}},
        RuleCase{"openai_too_short", "ServiceToken", "sk-" + alnum36.substr(0, 19), {}},
        RuleCase{"openai_project", "ServiceToken", "sk-proj-" + alnum36, {"sk-proj-" + alnum36}},
        RuleCase{"anthropic",
                 "ServiceToken",
                 "sk-ant-api03-" + alnum36 + "-x_Y",
                 {"sk-ant-api03-" + alnum36 + "-x_Y"}},
        RuleCase{"glued_to_a_word", "ServiceToken", "ask-" + alnum36, {}},
        RuleCase{"github_kinds",
                 "ServiceToken",
                 "ghp_" + alnum36 + " gho_" + alnum36 + " ghu_" + alnum36 + " ghs_" + alnum36 +
                     " ghr_" + alnum36 + " ghx_" + alnum36,
                 {"ghp_" + alnum36, "gho_" + alnum36, "ghu_" + alnum36, "ghs_" + alnum36,
                  "ghr_" + alnum36}},
        RuleCase{"github_too_short", "ServiceToken", "ghp_" + alnum36.substr(0, 29), {}},
        RuleCase{"github_case_matters", "ServiceToken", "GHP_" + alnum36, {}},
        RuleCase{"github_fine_grained",
                 "ServiceToken",
                 "github_pat_11ABCDE_" + alnum36,
                 {"github_pat_11ABCDE_" + alnum36}},
        RuleCase{"aws_both_kinds",
                 "ServiceToken",
                 "AKIAQWERTYUIOP123456 ASIAZXCVBNMLKJ987654",
                 {"AKIAQWERTYUIOP123456", "ASIAZXCVBNMLKJ987654"}},
        RuleCase{"aws_boundary_after", "ServiceToken", "AKIAQWERTYUIOP1234567", {}},
        RuleCase{"aws_capitals_only", "ServiceToken", "AKIAqwertyuiop123456", {}},
        RuleCase{"google",
                 "ServiceToken",
                 "AIza" + alnum36.substr(0, 30) + "_-xyz",
                 {"AIza" + alnum36.substr(0, 30) + "_-xyz"}},
        RuleCase{"slack_kinds",
                 "ServiceToken",
                 "xoxa-12345-abcde xoxb-12345-abcde xoxp-12345-abcde xoxo-12345-abcde "
                 "xoxs-12345-abcde xoxr-12345-abcde xoxc-12345-abcde",
                 {"xoxa-12345-abcde", "xoxb-12345-abcde", "xoxp-12345-abcde", "xoxo-12345-abcde",
                  "xoxs-12345-abcde", "xoxr-12345-abcde"}},
        RuleCase{"stripe_kinds",
                 "ServiceToken",
                 "sk_live_" + alnum36.substr(0, 16) + " sk_test_" + alnum36.substr(0, 16) +
                     " rk_live_" + alnum36.substr(0, 16) + " rk_test_" + alnum36.substr(0, 16) +
                     " pk_live_" + alnum36.substr(0, 16),
                 {"sk_live_" + alnum36.substr(0, 16), "sk_test_" + alnum36.substr(0, 16),
                  "rk_live_" + alnum36.substr(0, 16), "rk_test_" + alnum36.substr(0, 16)}},
        RuleCase{"gitlab",
                 "ServiceToken",
                 "glpat-" + alnum36.substr(0, 18) + "_-",
                 {"glpat-" + alnum36.substr(0, 18) + "_-"}},
        RuleCase{"hugging_face",
                 "ServiceToken",
                 "hf_" + alnum36.substr(0, 30),
                 {"hf_" + alnum36.substr(0, 30)}},
        RuleCase{"npm_exactly_36",
                 "ServiceToken",
                 "npm_" + alnum36 + " npm_" + alnum36 + "x",
                 {"npm_" + alnum36}},
        RuleCase{"jwt",
                 "ServiceToken",
                 "t=eyJhbGciOi.eyJzdWIiOi.c2lnbmF0dXJl",
                 {"eyJhbGciOi.eyJzdWIiOi.c2lnbmF0dXJl"}},
        RuleCase{"jwt_part_too_short", "ServiceToken", "eyJhbGciOi.eyJzdWI.c2lnbmF0dXJl", {}},
        RuleCase{
            "jwt_without_its_opening", "ServiceToken", "eyZhbGciOi.eyJzdWIiOi.c2lnbmF0dXJl", {}},
        RuleCase{"pem_blocks",
                 "ServiceToken",
                 "-----BEGIN PRIVATE KEY-----\nx-----BEGIN RSA PRIVATE KEY-----\n"
                 "-----BEGIN OPENSSH PRIVATE KEY-----\n-----BEGIN PUBLIC KEY-----",
                 {"-----BEGIN PRIVATE KEY-----", "-----BEGIN RSA PRIVATE KEY-----",
                  "-----BEGIN OPENSSH PRIVATE KEY-----"}}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    LabelledSecret, OneRule,
    ::testing::Values(
        RuleCase{"value_only", "LabelledSecret", "Password: hunter22", {"hunter22"}},
        RuleCase{"capitals_and_equals", "LabelledSecret", "PASSWORD=hunter22", {"hunter22"}},
        RuleCase{"quoted", "LabelledSecret", R"("password": "s3cr3t",)", {"s3cr3t"}},
        RuleCase{"two_characters", "LabelledSecret", "pwd: ab", {}},
        RuleCase{"three_characters", "LabelledSecret", "pwd: abc", {"abc"}},
        RuleCase{"glued_to_a_word", "LabelledSecret", "mypassword: hunter22", {}},
        RuleCase{"russian_any_case",
                 "LabelledSecret",
                 "ПАРОЛЬ: секрет1 Пароль = qwerty ТоКеН: abc123 ключ: xyz",
                 {"секрет1", "qwerty", "abc123", "xyz"}},
        RuleCase{"russian_glued", "LabelledSecret", "мойпароль: qwerty", {}},
        RuleCase{"value_on_the_next_line", "LabelledSecret", "password:\nhunter22", {"hunter22"}},
        RuleCase{"label_then_line_break", "LabelledSecret", "password\n= hunter22", {"hunter22"}},
        RuleCase{"key_words",
                 "LabelledSecret",
                 "api key: a1b API_KEY=c2d apikey:e3f access-key: g4h secret_key: i5j "
                 "private key: k6l client-secret: m7n passphrase: o8p passwd: q9r token: s0t",
                 {"a1b", "c2d", "e3f", "g4h", "i5j", "k6l", "m7n", "o8p", "q9r", "s0t"}},
        RuleCase{"value_ends_at_blank_or_quote", "LabelledSecret", "secret: 'abc def'", {"abc"}},
        // Under (?i) the Kelvin sign folds to k and the long s to s, but İ does not fold to i.
        RuleCase{"kelvin_sign_label", "LabelledSecret", "to\u212Aen: abc123", {"abc123"}},
        RuleCase{"long_s_label", "LabelledSecret", "\u017Fecret: abc123", {"abc123"}},
        RuleCase{"dotted_capital_i", "LabelledSecret", "pr\u0130vate key: abc123", {}}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    BearerToken, OneRule,
    ::testing::Values(
        RuleCase{"header", "BearerToken", "Authorization: Bearer abc.def-ghi==", {"abc.def-ghi=="}},
        RuleCase{"capitals", "BearerToken", "BEARER abcdefgh", {"abcdefgh"}},
        RuleCase{"seven_characters", "BearerToken", "bearer abcdefg", {}},
        RuleCase{"next_line", "BearerToken", "bearer\nab~c+d/e_f", {"ab~c+d/e_f"}},
        RuleCase{"glued_to_a_word", "BearerToken", "xbearer abcdefgh", {}},
        // The value's class takes the case variants of its letters too.
        RuleCase{"kelvin_and_long_s_in_value",
                 "BearerToken",
                 "bearer ab\u212Acd\u017Fef",
                 {"ab\u212Acd\u017Fef"}}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    TokenLike, OneRule,
    ::testing::Values(
        RuleCase{
            "varied", "TokenLike", "x aB3dE5fG7hJ9kL1mN2pQ4rS6 y", {"aB3dE5fG7hJ9kL1mN2pQ4rS6"}},
        RuleCase{"twenty_three", "TokenLike", "aB3dE5fG7hJ9kL1mN2pQ4rS", {}},
        RuleCase{"one_capital", "TokenLike", "ab3de5fg7hj9kl1mn2pq4rs6X", {}},
        RuleCase{"one_small_letter", "TokenLike", "AB3DE5FG7HJ9KL1MN2PQ4RS6z", {}},
        RuleCase{"one_digit", "TokenLike", "aBcDeFgHiJkLmNoPqRsTuVwX9", {}},
        RuleCase{"short_alphabet_repeated", "TokenLike", "aA1bB2aA1bB2aA1bB2aA1bB2", {}},
        // Exactly 3.5 bits a character: 8 characters twice and 4 characters four times.
        RuleCase{"entropy_exactly_at_the_limit",
                 "TokenLike",
                 "ABab12cdABab12cdeeeeffffgggghhhh",
                 {"ABab12cdABab12cdeeeeffffgggghhhh"}}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    CardNumber, OneRule,
    ::testing::Values(
        RuleCase{"blanks", "CardNumber", "card 4111 1111 1111 1111 ok", {"4111 1111 1111 1111"}},
        RuleCase{"hyphens", "CardNumber", "4111-1111-1111-1111", {"4111-1111-1111-1111"}},
        RuleCase{"luhn_fails", "CardNumber", "4111 1111 1111 1112", {}},
        RuleCase{"thirteen_digits", "CardNumber", "4222222222222", {"4222222222222"}},
        RuleCase{"twelve_digits", "CardNumber", "411111111113", {}},
        // The Arabic-Indic digit is inside the match but only ASCII digits are counted.
        RuleCase{"non_ascii_digit_ignored",
                 "CardNumber",
                 "4111 1111 1111 1111\u0663",
                 {"4111 1111 1111 1111\u0663"}},
        RuleCase{"non_ascii_digits_only",
                 "CardNumber",
                 "\u0664\u0661\u0661\u0661 \u0661\u0661\u0661\u0661 \u0661\u0661\u0661\u0661 "
                 "\u0661\u0661\u0661\u0661",
                 {}}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Iban, OneRule,
    ::testing::Values(
        RuleCase{
            "groups", "Iban", "IBAN DE89 3704 0044 0532 0130 00", {"DE89 3704 0044 0532 0130 00"}},
        RuleCase{"one_block", "Iban", "DE89370400440532013000", {"DE89370400440532013000"}},
        RuleCase{"swallowed_group_falls_off",
                 "Iban",
                 "AT61 1904 3002 3457 3201 ABCD",
                 {"AT61 1904 3002 3457 3201"}},
        RuleCase{"wrong_check_digits", "Iban", "AT62 1904 3002 3457 3201", {}},
        RuleCase{"too_short", "Iban", "AT61 1904 3002", {}}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    AccountDigits, OneRule,
    ::testing::Values(
        RuleCase{"twenty", "AccountDigits", "no 12345678901234567890.", {"12345678901234567890"}},
        RuleCase{"nineteen", "AccountDigits", "1234567890123456789", {}},
        RuleCase{"twenty_one", "AccountDigits", "123456789012345678901", {}},
        RuleCase{"glued_to_a_word", "AccountDigits", "x12345678901234567890", {}}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Email, OneRule,
                         ::testing::Values(RuleCase{"address",
                                                    "Email",
                                                    "write to john.doe+tag@example.co.uk.",
                                                    {"john.doe+tag@example.co.uk"}},
                                           RuleCase{"one_letter_ending", "Email", "a@b.c", {}},
                                           RuleCase{"no_dot", "Email", "user@host", {}}),
                         [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    PhoneNumber, OneRule,
    ::testing::Values(
        RuleCase{"international", "PhoneNumber", "call +7 999 123-45-67 now", {"+7 999 123-45-67"}},
        RuleCase{"russian_eight", "PhoneNumber", "8 (999) 123-45-67", {"8 (999) 123-45-67"}},
        RuleCase{"north_american", "PhoneNumber", "(555) 123-4567", {"(555) 123-4567"}},
        RuleCase{"seven_digits", "PhoneNumber", "+1 23 45 67", {}},
        RuleCase{"fifteen_digits", "PhoneNumber", "+123 4567 8901 2345", {"+123 4567 8901 2345"}},
        RuleCase{"sixteen_digits", "PhoneNumber", "+12 3456 7890 1234 56", {}},
        RuleCase{"nineteen_digits", "PhoneNumber", "+123 4567 8901 2345 6789", {}},
        // Eleven digits for \d, nine of them ASCII: too few.
        RuleCase{"non_ascii_digits_not_counted", "PhoneNumber", "+7 99\u0669 123 45 6\u0667", {}},
        RuleCase{
            "ten_ascii_digits", "PhoneNumber", "+7 999 123 45 6\u0667", {"+7 999 123 45 6\u0667"}}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Ipv4Address, OneRule,
    ::testing::Values(
        RuleCase{"dotted", "Ipv4Address", "host 192.168.0.1 up", {"192.168.0.1"}},
        RuleCase{"letters_for_zero_and_one", "Ipv4Address", "192.l68.O.1", {"192.l68.O.1"}},
        RuleCase{"slashed_o_and_cyrillic_o",
                 "Ipv4Address",
                 "192.168.\u00D8.1 10.\u043E.\u041E.10",
                 {"192.168.\u00D8.1", "10.\u043E.\u041E.10"}},
        RuleCase{"blanks_only", "Ipv4Address", "192 168 0 1", {}},
        RuleCase{"two_dots_are_enough", "Ipv4Address", "192.168.0 1", {"192.168.0 1"}},
        RuleCase{"group_above_255", "Ipv4Address", "256.1.1.1", {}},
        RuleCase{"prefix_length", "Ipv4Address", "10.0.0.0/8", {"10.0.0.0/8"}},
        RuleCase{"non_ascii_prefix_digits",
                 "Ipv4Address",
                 "10.0.0.1/\u0662\u0664",
                 {"10.0.0.1/\u0662\u0664"}},
        RuleCase{"letters_do_not_count_as_digits", "Ipv4Address", "O.O.l.1", {}},
        RuleCase{"broken_across_lines", "Ipv4Address", "192.168.\n0.1", {"192.168.\n0.1"}}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Ipv6Address, OneRule,
    ::testing::Values(
        RuleCase{"compressed", "Ipv6Address", "at 2001:db8::1 now", {"2001:db8::1"}},
        RuleCase{"three_groups_no_letter", "Ipv6Address", "1:2:345", {}},
        RuleCase{"three_groups_one_letter", "Ipv6Address", "1:2:34a", {"1:2:34a"}},
        RuleCase{"clock_time", "Ipv6Address", "at 12:34:56", {}},
        RuleCase{"double_colon_two_hex_digits", "Ipv6Address", "1::2", {}},
        RuleCase{"double_colon", "Ipv6Address", "10::20", {"10::20"}},
        RuleCase{"six_groups", "Ipv6Address", "1:2:3:4:5:6", {"1:2:3:4:5:6"}},
        RuleCase{"five_groups", "Ipv6Address", "1:2:3:4:56", {}},
        RuleCase{"prefix_length", "Ipv6Address", "fe80::1/64", {"fe80::1/64"}},
        RuleCase{"blanks_removed_first", "Ipv6Address", "2001 : db8 : : 1", {"2001 : db8 : : 1"}}),
    [](const auto& info) { return std::string(info.param.name); });

struct FoundCase {
  const char* name;
  std::string text;
  Found spans;
};

class AllRules : public ::testing::TestWithParam<FoundCase> {};

TEST_P(AllRules, FindSortedSpans) { EXPECT_EQ(found(GetParam().text), GetParam().spans); }

INSTANTIATE_TEST_SUITE_P(
    Cases, AllRules,
    ::testing::Values(
        FoundCase{"empty", "", {}},
        FoundCase{"nothing_private", "Meeting at noon in room 12, bring the slides.", {}},
        // ServiceToken, LabelledSecret and TokenLike all start at the token.
        FoundCase{"one_token_three_rules",
                  "token: ghp_" + alnum36,
                  {{PrivateKind::Secret, "ghp_" + alnum36},
                   {PrivateKind::Secret, "ghp_" + alnum36},
                   {PrivateKind::Secret, "ghp_" + alnum36}}},
        // The e-mail rule runs late but its span starts first; the secret and the card
        // number start together and keep rule order.
        FoundCase{"sorted_by_start_rule_order_kept",
                  "mail a@b.co, password: 4111111111111111",
                  {{PrivateKind::Email, "a@b.co"},
                   {PrivateKind::Secret, "4111111111111111"},
                   {PrivateKind::AccountNumber, "4111111111111111"}}},
        FoundCase{"iban_with_card_like_groups",
                  "AT61 1904 3002 3457 3201 ABCD",
                  {{PrivateKind::AccountNumber, "AT61 1904 3002 3457 3201"},
                   {PrivateKind::AccountNumber, "1904 3002 3457 3201"}}},
        FoundCase{
            "lines_of_a_reading",
            "Login: anna@example.org\nPassword:\nWinter2024!\nServer 10.1.2.3 (+44 20 7946 0958)",
            {{PrivateKind::Email, "anna@example.org"},
             {PrivateKind::Secret, "Winter2024!"},
             {PrivateKind::IpAddress, "10.1.2.3"},
             {PrivateKind::Phone, "+44 20 7946 0958"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FindPrivateSpans, SearchesBrokenUtf8AndStaysOnCharacterBoundaries) {
  const std::string text =
      "\xFFpassword: hunt\xC3"
      "er22 \xE2\x82 mail x@y.org\xF0\x9F";
  const std::vector<PrivateSpan> spans = find_private_spans(text);
  EXPECT_EQ(texts(text, spans), (std::vector<std::string>{"hunt", "x@y.org"}));
  for (const PrivateSpan& s : spans) {
    EXPECT_LE(s.start, s.end);
    EXPECT_TRUE(is_char_boundary(text, s.start) && is_char_boundary(text, s.end));
  }
}

TEST(FindPrivateSpans, GivesTheSameAnswerOnManyThreadsAtOnce) {
  const std::string text = "password: hunter22 card 4111 1111 1111 1111 ip 10.0.0.1 ghp_" + alnum36;
  const std::vector<PrivateSpan> expected = find_private_spans(text);
  ASSERT_EQ(expected.size(), 5u);  // the token twice: ServiceToken and TokenLike
  std::vector<std::vector<PrivateSpan>> results(8);
  std::vector<std::thread> threads;
  for (auto& result : results) {
    threads.emplace_back([&text, &result] {
      for (int i = 0; i < 20; ++i) result = find_private_spans(text);
    });
  }
  for (auto& t : threads) t.join();
  for (const auto& result : results) EXPECT_EQ(result, expected);
}

TEST(RuleChecks, ShannonEntropyInSinglePrecision) {
  EXPECT_EQ(shannon_entropy(""), 0.0f);
  EXPECT_EQ(shannon_entropy("aaaa"), 0.0f);
  EXPECT_EQ(shannon_entropy("abab"), 1.0f);
  EXPECT_EQ(shannon_entropy("ABab12cdABab12cdeeeeffffgggghhhh"), 3.5f);
  // Characters, not bytes: two two-byte letters are two symbols.
  EXPECT_EQ(shannon_entropy("\u00E9\u00E8"), 1.0f);
  EXPECT_NEAR(shannon_entropy("abcdefghijklmnopqrstuvwxyz012345"), 5.0f, 1e-6f);
}

TEST(RuleChecks, Luhn) {
  EXPECT_TRUE(luhn_passes("4111111111111111"));
  EXPECT_TRUE(luhn_passes("79927398713"));
  EXPECT_FALSE(luhn_passes("79927398710"));
  EXPECT_TRUE(luhn_passes("0"));
}

TEST(RuleChecks, IbanMod97) {
  EXPECT_TRUE(iban_mod97_passes("GB82 WEST 1234 5698 7654 32"));
  EXPECT_TRUE(iban_mod97_passes("gb82west12345698765432"));  // small letters count too
  EXPECT_FALSE(iban_mod97_passes("GB82 WEST 1234 5698 7654 33"));
  EXPECT_FALSE(iban_mod97_passes("GB82 WEST 1234"));                // 14 characters
  EXPECT_FALSE(iban_mod97_passes("GB82\u0663WEST12345698765432"));  // not a letter or digit
}

TEST(RuleChecks, WhiteSpaceIsUnicodes) {
  for (const char32_t c :
       {U'\t', U'\n', U'\v', U'\f', U'\r', U' ', U'\u0085', U'\u00A0', U'\u1680', U'\u2000',
        U'\u200A', U'\u2028', U'\u2029', U'\u202F', U'\u205F', U'\u3000'}) {
    EXPECT_TRUE(is_white_space(c)) << static_cast<uint32_t>(c);
  }
  for (const char32_t c : {U'\u180E', U'\u200B', U'\u200D', U'\uFEFF', U'a', U'\u0008'}) {
    EXPECT_FALSE(is_white_space(c)) << static_cast<uint32_t>(c);
  }
}

}  // namespace
}  // namespace tessivo
