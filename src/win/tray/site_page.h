#pragma once
// Pages of the program's web site, opened in the default browser.

#include <string_view>

namespace tessivo::win {

// `path` is "/support" or "/"; a failure is reported as an error notice.
void open_site_page(std::string_view path);

}  // namespace tessivo::win
