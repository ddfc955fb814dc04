#pragma once
// Unicode White_Space, for trimming what a person typed.

#include <string_view>

namespace tessivo {

// True for the 25 code points of the Unicode White_Space property.
bool is_white_space(char32_t code_point);

// The text without White_Space at either end. Ill-formed UTF-8 is never white space.
std::string_view trim_white_space(std::string_view utf8);

}  // namespace tessivo
