#pragma once
// Addresses the program opens: the file address of a local page and the pages of the
// program's web site.

#include <string>
#include <string_view>

#include "text/text.h"

namespace tessivo {

// Every byte but A-Z a-z 0-9 - . _ ~ as "%" and two upper-case hexadecimal digits.
std::string percent_encode(std::string_view bytes);

// "file:///" and the path with "/" for "\", every piece after the drive percent-encoded:
// C:\A B\q.html gives file:///C:/A%20B/q.html.
std::string file_address(std::string_view path_text);

// Whether a page's address may be handed to the default browser: "http://" or "https://" (in
// any case), a host, and nothing but the characters of RFC 3986 (no blank, quote, backslash,
// control character or anything outside ASCII), so that it stays one argument of the
// browser's command and names no file or other program.
bool is_plain_web_address(std::string_view address);

// The site's base address, fixed when the program is built (no trailing slash).
std::string_view site_base_address();

// The program's source-code repository page, fixed when the program is built.
std::string_view repository_address();

// The base address, "/" and the language code for zh, es, ar, fr and ru, then `path`.
std::string site_page_address(std::string_view path, Language language);

}  // namespace tessivo
