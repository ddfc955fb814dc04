#pragma once
// Unicode's full upper-case mapping of one character, which may give more than one
// ("ß" gives "SS").

#include <string>

namespace tessivo {

// The upper-case form of a Unicode scalar value; the character itself when it has none.
std::u32string upper_case(char32_t c);

}  // namespace tessivo
