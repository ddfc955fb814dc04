#pragma once
// What a navigation in a browser window may do, decided on the address as text.

#include <optional>
#include <string>
#include <string_view>

namespace tessivo {

// "https://" and Google's accounts host, then "/".
bool is_accounts_page(std::string_view address);

// "https://", Google's search host and "/search?": the beginning of every results page.
bool is_search_results_page(std::string_view address);

// "https://" and Google's search host, then nothing, "/" or a port: a page or origin of the
// search site itself.
bool is_search_site_origin(std::string_view address);

// True when the address is to open in the default browser instead: an http or https address
// whose host (up to "/", "?" or "#", without its port, in any case) is not Google's main
// domain or one of its subdomains, or is one of them with the path exactly "/url" or "/goto"
// (Google's redirect links). Any other scheme: false.
bool leads_outside_google(std::string_view address);

// "https://" and a host on Google's domain (any subdomain, any port, any case), as an address
// is read by the browser (a user part before "@" is no host).
bool is_google_https_address(std::string_view address);

// An image-search results address with a parameter that begins with "vsrid=" and one that is
// exactly "udm=26": the same address with every "udm=26" made "udm=48" (exact matches).
// Nothing otherwise.
std::optional<std::string> exact_matches_url(std::string_view address);

// The cookies of Google's search site whose presence means that someone is signed in.
bool is_sign_in_cookie(std::string_view name);

}  // namespace tessivo
