#include "mask/pattern.h"

#include <pcre2.h>

#include <cstdio>
#include <string>

#include "mask/pattern_rewrite.h"

namespace tessivo {
namespace {

constexpr const char* rules_context = "a pattern of the masking rules";
// Room for the whole match and a few groups; the rules use at most one.
constexpr uint32_t match_pairs = 8;
constexpr std::size_t jit_stack_start = 32 * 1024;
constexpr std::size_t jit_stack_max = 1024 * 1024;

std::string engine_message(int code) {
  PCRE2_UCHAR buffer[256];
  const int n = pcre2_get_error_message(code, buffer, sizeof buffer);
  if (n < 0) return "error " + std::to_string(code);
  return std::string(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(n));
}

}  // namespace

void Pattern::Free::operator()(pcre2_real_code_8* code) const { pcre2_code_free(code); }

Result<Pattern> Pattern::compile(std::string_view source) { return compile(source, rules_context); }

Result<Pattern> Pattern::compile(std::string_view source, std::string_view context) {
  auto rewritten = rewrite_unicode_escapes(source);
  if (!rewritten) return std::unexpected(rewritten.error().with_context(context));
  int code = 0;
  PCRE2_SIZE offset = 0;
  const uint32_t options = PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF;
  pcre2_code* compiled = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(rewritten->data()),
                                       rewritten->size(), options, &code, &offset, nullptr);
  if (!compiled) {
    return std::unexpected(
        Error::message(engine_message(code) + " at offset " + std::to_string(offset))
            .with_context(context));
  }
  // Without JIT support the interpreter gives the same answers, only slower.
  pcre2_jit_compile(compiled, PCRE2_JIT_COMPLETE);
  return Pattern(compiled);
}

Matcher::Matcher()
    : data_(pcre2_match_data_create(match_pairs, nullptr)),
      context_(pcre2_match_context_create(nullptr)),
      stack_(pcre2_jit_stack_create(jit_stack_start, jit_stack_max, nullptr)) {
  if (context_ && stack_) pcre2_jit_stack_assign(context_, nullptr, stack_);
}

Matcher::~Matcher() {
  pcre2_jit_stack_free(stack_);
  pcre2_match_context_free(context_);
  pcre2_match_data_free(data_);
}

std::optional<PatternMatch> Matcher::find(const Pattern& pattern, std::string_view text,
                                          std::size_t from) {
  if (!data_ || from > text.size()) return std::nullopt;
  const int rc = pcre2_match(pattern.code(), reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(),
                             from, 0, data_, context_);
  // No match, or the engine gave up (a limit): either way nothing more is found. Zero means
  // more groups than pairs, which still fills the pairs there are.
  if (rc < 0) return std::nullopt;
  const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data_);
  PatternMatch match{{ovector[0], ovector[1]}, std::nullopt};
  if ((rc == 0 || rc > 1) && ovector[2] != PCRE2_UNSET)
    match.group1 = ByteRange{ovector[2], ovector[3]};
  return match;
}

const Pattern* LazyPattern::get() {
  std::call_once(once_, [this] {
    auto compiled = Pattern::compile(source_);
    if (compiled) {
      pattern_.emplace(std::move(*compiled));
    } else {
      std::fprintf(stderr, "%s\n", compiled.error().text().c_str());
    }
  });
  return pattern_ ? &*pattern_ : nullptr;
}

}  // namespace tessivo
