#pragma once
// Google's sites as the program reaches them: the hosts, the addresses a query starts from,
// and the interface language as Google's language code.

#include <string>
#include <string_view>

#include "text/text.h"

namespace tessivo {

inline constexpr std::string_view kGoogleDomain = "google.com";
inline constexpr std::string_view kSearchHost = "www.google.com";
inline constexpr std::string_view kImageSearchHost = "images.google.com";
inline constexpr std::string_view kLensHost = "lens.google.com";
inline constexpr std::string_view kAccountsHost = "accounts.google.com";

// Compared byte for byte with a browser window's address.
inline constexpr std::string_view kAiModeUrl = "https://www.google.com/ai";
inline constexpr std::string_view kImageSearchUrl = "https://images.google.com/";
inline constexpr std::string_view kLensUploadUrl = "https://lens.google.com/v3/upload";
inline constexpr std::string_view kAiSearchUrl = "https://www.google.com/search";
// The root page of the Google account's own site, where the user manages the account.
inline constexpr std::string_view kAccountPageUrl = "https://myaccount.google.com/";

// True for Google's domain or any of its subdomains, in any case and with or without a
// port: "WWW.Google.COM:443" is, "google.com.evil.test" and "notgoogle.com" are not.
bool is_google_host(std::string_view host);

// The language's code with zh, pt, he, nb and fil as Google writes them (zh-CN, pt-BR, iw,
// no, tl).
std::string_view google_hl_code(Language language);

}  // namespace tessivo
