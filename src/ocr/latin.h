#pragma once
// Which recognised lines are written mostly in Latin letters: for those an English reading of
// the same picture is preferred to a reading in a language of another script.

#include <string_view>

namespace tessivo {

// Unicode's Alphabetic property: letters of every kind, letter numbers (such as U+216B) and
// the marks counted as alphabetic (such as the Devanagari vowel signs).
bool is_alphabetic(char32_t code_point);

// True when the text's Latin letters outnumber its other letters. ASCII letters and the
// alphabetic characters above U+00A9 count; of these the ASCII letters and U+00C0..U+024F are
// Latin. A text without letters gives false.
bool is_mostly_latin(std::string_view utf8);

}  // namespace tessivo
