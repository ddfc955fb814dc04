#pragma once
// Trimming by the Unicode White_Space property (blanks, tabs, line ends, no-break and
// ideographic spaces...), for file names and command lines.

#include <string_view>

namespace tessivo {

bool is_white_space(char32_t c);

// `text` without the white space at both ends; a view into `text`.
std::string_view trim_white_space(std::string_view text);

}  // namespace tessivo
