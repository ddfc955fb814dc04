#pragma once
// The encodings that put texts and pictures into the pages and scripts built for Google's
// pages. percent_encode, the address form, lives with the other addresses in shell/address.h.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tessivo {

// & " < > as &amp; &quot; &lt; &gt;; everything else, the apostrophe included, stays.
std::string html_escape(std::string_view text);

// Standard base64 ("+" and "/"), padded with "=", without line breaks.
std::string base64_encode(std::span<const uint8_t> bytes);

// The text in double quotes, read back the same as a script string and as a JSON string:
// backslash, quote, line feed and carriage return as \\ \" \n \r; every other character
// below U+0020 and U+2028, U+2029 as \u and four lower-case hexadecimal digits; the rest,
// non-ASCII included, as it is.
std::string js_string_literal(std::string_view text);

// js_string_literal with every "<" written \u003c, for a literal inside an inline script
// element, which a "</script>" in the text would otherwise end.
std::string inline_script_string_literal(std::string_view text);

}  // namespace tessivo
