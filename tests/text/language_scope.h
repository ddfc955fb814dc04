#pragma once
// Sets current_language for one test and puts the old value back.

#include <optional>
#include <string_view>

#include "text/text.h"

namespace tessivo::test {

class LanguageScope {
 public:
  explicit LanguageScope(Language language) : saved_(current_language.load()) {
    current_language.store(language);
  }
  LanguageScope(const LanguageScope&) = delete;
  LanguageScope& operator=(const LanguageScope&) = delete;
  ~LanguageScope() { current_language.store(saved_); }

 private:
  Language saved_;
};

inline Language code(std::string_view c) { return find_language(c).value(); }

}  // namespace tessivo::test
