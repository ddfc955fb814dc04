#pragma once
// A compiled regular expression of the masking rules and the tokenizer (PCRE2 with UTF, UCP and
// JIT, Unicode escapes rewritten first), a scratch area for matching, and a pattern compiled once
// per process on its first use.

#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>

#include "base/error.h"

struct pcre2_real_code_8;
struct pcre2_real_match_data_8;
struct pcre2_real_match_context_8;
struct pcre2_real_jit_stack_8;

namespace tessivo {

struct ByteRange {
  std::size_t start = 0;
  std::size_t end = 0;
};

struct PatternMatch {
  ByteRange whole;
  std::optional<ByteRange> group1;  // empty when the pattern has no group 1 or it took no part
};

class Pattern {
 public:
  // Fails with "a pattern of the masking rules: <the engine's reason>".
  static Result<Pattern> compile(std::string_view source);
  // Fails with "<context>: <the engine's reason>".
  static Result<Pattern> compile(std::string_view source, std::string_view context);

  const pcre2_real_code_8* code() const { return code_.get(); }

 private:
  struct Free {
    void operator()(pcre2_real_code_8* code) const;
  };
  explicit Pattern(pcre2_real_code_8* code) : code_(code) {}
  std::unique_ptr<pcre2_real_code_8, Free> code_;
};

// Match data and a JIT stack for one thread's searches; not shared between threads.
class Matcher {
 public:
  Matcher();
  ~Matcher();
  Matcher(const Matcher&) = delete;
  Matcher& operator=(const Matcher&) = delete;

  // The leftmost match starting at or after `from`. Invalid UTF-8 in `text` is searched
  // around, never matched.
  std::optional<PatternMatch> find(const Pattern& pattern, std::string_view text, std::size_t from);

 private:
  pcre2_real_match_data_8* data_ = nullptr;
  pcre2_real_match_context_8* context_ = nullptr;
  pcre2_real_jit_stack_8* stack_ = nullptr;
};

// Compiled by the first thread that asks; others wait for it. A pattern the engine refuses
// is written to the error stream once and then finds nothing.
class LazyPattern {
 public:
  constexpr explicit LazyPattern(std::string_view source) : source_(source) {}

  std::string_view source() const { return source_; }
  const Pattern* get();

 private:
  std::string_view source_;
  std::once_flag once_;
  std::optional<Pattern> pattern_;
};

}  // namespace tessivo
