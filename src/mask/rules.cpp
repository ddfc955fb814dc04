#include "mask/rules.h"

#include <memory>
#include <mutex>

#include <algorithm>
#include <array>
#include <utility>

#include "base/utf.h"
#include "mask/pattern.h"
#include "mask/rule_checks.h"

namespace tessivo {
namespace {

// Each branch starts with the prefix its service documents for the token kinds named.
constexpr std::string_view service_token =
    R"re(\bsk-(?:proj-|ant-[a-z]+[0-9]*-)?[A-Za-z0-9_\-]{20,})re"  // OpenAI, Anthropic
    R"re(|\bgh[pousr]_[A-Za-z0-9]{30,})re"                         // GitHub
    R"re(|\bgithub_pat_[A-Za-z0-9_]{30,})re"                       // GitHub fine-grained
    R"re(|\b(?:AKIA|ASIA)[A-Z0-9]{16}\b)re"                        // AWS access key IDs
    R"re(|\bAIza[0-9A-Za-z_\-]{30,})re"                            // Google API keys
    R"re(|\bxox[abposr]-[A-Za-z0-9\-]{10,})re"                     // Slack
    R"re(|\b[sr]k_(?:live|test)_[A-Za-z0-9]{16,})re"               // Stripe
    R"re(|\bglpat-[A-Za-z0-9_\-]{20,})re"                          // GitLab
    R"re(|\bhf_[A-Za-z0-9]{30,})re"                                // Hugging Face
    R"re(|\bnpm_[A-Za-z0-9]{36}\b)re"                              // npm
    // A JSON Web Token: base64url of {"<letter> always begins with eyJ.
    R"re(|\beyJ[A-Za-z0-9_\-]{5,}\.[A-Za-z0-9_\-]{8,}\.[A-Za-z0-9_\-]{8,})re"
    R"re(|-----BEGIN[A-Z ]*PRIVATE KEY-----)re";

constexpr std::string_view labelled_secret =
    R"re((?i)\b(?:password|passwd|pwd|passphrase|secret|token|api[_\- ]?key|apikey)re"
    R"re(|access[_\- ]?key|secret[_\- ]?key|private[_\- ]?key|client[_\- ]?secret)re"
    R"re(|пароль|токен|ключ)["']?\s*[:=]\s*["']?([^\s"']{3,}))re";

constexpr std::array<MaskRule, 11> rules{{
    {"ServiceToken", PrivateKind::Secret, SpanPart::WholeMatch, service_token, check_nothing},
    {"LabelledSecret", PrivateKind::Secret, SpanPart::Group1, labelled_secret, check_nothing},
    {"BearerToken", PrivateKind::Secret, SpanPart::Group1,
     R"re((?i)\bbearer\s+([A-Za-z0-9._~+/\-]{8,}=*))re", check_nothing},
    {"TokenLike", PrivateKind::Secret, SpanPart::WholeMatch, R"re([A-Za-z0-9+/=_\-]{24,})re",
     check_token_like},
    {"CardNumber", PrivateKind::AccountNumber, SpanPart::WholeMatch,
     R"re(\b\d(?:[ \-]?\d){12,18}\b)re", check_card_number},
    {"Iban", PrivateKind::AccountNumber, SpanPart::WholeMatch,
     R"re(\b[A-Z]{2}\d{2}(?: ?[A-Z0-9]{4}){2,7}(?: ?[A-Z0-9]{1,3})?\b)re", check_iban},
    {"AccountDigits", PrivateKind::AccountNumber, SpanPart::WholeMatch, R"re(\b\d{20}\b)re",
     check_nothing},
    {"Email", PrivateKind::Email, SpanPart::WholeMatch,
     R"re(\b[A-Za-z0-9._%+\-]+@[A-Za-z0-9.\-]+\.[A-Za-z]{2,}\b)re", check_nothing},
    {"PhoneNumber", PrivateKind::Phone, SpanPart::WholeMatch,
     R"re(\+\d{1,3}[ \-.]?\(?\d{1,4}\)?(?:[ \-.]?\d{2,4}){2,4}\b)re"
     R"re(|\b8[ \-]?\(?\d{3}\)?[ \-]?\d{3}[ \-]?\d{2}[ \-]?\d{2}\b)re"
     R"re(|\(\d{3}\) ?\d{3}[ \-]\d{4}\b)re",
     check_phone_number},
    {"Ipv4Address", PrivateKind::IpAddress, SpanPart::WholeMatch,
     R"re(\b[0-9OoØøОоIl]{1,3}(?:(?:\s?\.\s?|\s)[0-9OoØøОоIl]{1,3}){3}(?:/\d{1,2})?\b)re",
     check_ipv4},
    {"Ipv6Address", PrivateKind::IpAddress, SpanPart::WholeMatch,
     R"re(\b(?:[0-9A-Fa-fØ]{0,4}\s?:\s?){2,7}[0-9A-Fa-fØ]{1,4}(?:/\d{1,3})?\b)re", check_ipv6},
}};

template <std::size_t... i>
std::array<LazyPattern, sizeof...(i)> lazy_patterns(std::index_sequence<i...>) {
  return {LazyPattern(rules[i].pattern)...};
}

// One compiled pattern per rule, each made on its first use.
std::array<LazyPattern, rules.size()>& compiled_rules() {
  static std::array<LazyPattern, rules.size()> patterns =
      lazy_patterns(std::make_index_sequence<rules.size()>());
  return patterns;
}

void append_rule_spans(std::size_t index, std::string_view text, Matcher& matcher,
                       std::vector<PrivateSpan>& out) {
  const MaskRule& rule = rules[index];
  const Pattern* pattern = compiled_rules()[index].get();
  if (!pattern) return;
  std::size_t from = 0;
  while (from <= text.size()) {
    const std::optional<PatternMatch> match = matcher.find(*pattern, text, from);
    if (!match) break;
    const std::optional<ByteRange> part =
        rule.part == SpanPart::WholeMatch ? match->whole : match->group1;
    if (part) {
      if (const auto length = rule.check(text.substr(part->start, part->end - part->start))) {
        out.push_back({part->start, part->start + *length, rule.kind});
      }
    }
    from = match->whole.end;
    // None of the patterns matches empty text; should one ever, move on by a character.
    if (match->whole.end == match->whole.start) {
      if (from == text.size()) break;
      next_code_point(text, from);
    }
  }
}

// Matchers are kept for reuse, since a JIT stack is too dear to map for every search. Not
// thread_local: MinGW's thread-exit destructors race when several threads end at once.
class MatcherLease {
 public:
  MatcherLease() {
    std::lock_guard lock(mutex());
    auto& free = pool();
    if (!free.empty()) {
      matcher_ = std::move(free.back());
      free.pop_back();
    }
    if (!matcher_) matcher_ = std::make_unique<Matcher>();
  }
  ~MatcherLease() {
    std::lock_guard lock(mutex());
    pool().push_back(std::move(matcher_));
  }
  MatcherLease(const MatcherLease&) = delete;
  MatcherLease& operator=(const MatcherLease&) = delete;
  Matcher& operator*() { return *matcher_; }

 private:
  static std::mutex& mutex() {
    static std::mutex m;
    return m;
  }
  static std::vector<std::unique_ptr<Matcher>>& pool() {
    static auto* free = new std::vector<std::unique_ptr<Matcher>>();  // lives to the end
    return *free;
  }
  std::unique_ptr<Matcher> matcher_;
};

}  // namespace

std::span<const MaskRule> mask_rules() { return rules; }

std::vector<PrivateSpan> find_private_spans(std::string_view text) {
  std::vector<PrivateSpan> spans;
  MatcherLease matcher;
  for (std::size_t i = 0; i < rules.size(); ++i) append_rule_spans(i, text, *matcher, spans);
  std::stable_sort(spans.begin(), spans.end(),
                   [](const PrivateSpan& a, const PrivateSpan& b) { return a.start < b.start; });
  return spans;
}

std::vector<PrivateSpan> find_rule_spans(std::string_view rule_name, std::string_view text) {
  std::vector<PrivateSpan> spans;
  MatcherLease matcher;
  for (std::size_t i = 0; i < rules.size(); ++i) {
    if (rules[i].name == rule_name) append_rule_spans(i, text, *matcher, spans);
  }
  return spans;
}

}  // namespace tessivo
