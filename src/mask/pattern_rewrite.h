#pragma once
// The masking patterns mean \s, \w and \b as Unicode defines them: White_Space, and word
// characters = Alphabetic, marks, decimal digits, connector punctuation and the two join
// controls. PCRE2 10.42 differs (its \s takes U+180E, its \w misses marks, connectors other
// than "_" and join controls but takes "²"), so they are spelled out before compiling.

#include <string>
#include <string_view>

#include "base/error.h"

namespace tessivo {

// \s \S \w \W \b \B outside classes, \s \S \w inside them; \d outside classes keeps its
// meaning in a form the engine can optimise. Fails on \W inside a class, which has no form
// here.
Result<std::string> rewrite_unicode_escapes(std::string_view pattern);

}  // namespace tessivo
