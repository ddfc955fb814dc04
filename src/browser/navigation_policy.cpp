#include "browser/navigation_policy.h"

#include <vector>

#include "query/google.h"

namespace tessivo {
namespace {

bool starts_with_site(std::string_view address, std::string_view host, std::string_view path) {
  constexpr std::string_view kHttps = "https://";
  if (!address.starts_with(kHttps)) return false;
  address.remove_prefix(kHttps.size());
  if (!address.starts_with(host)) return false;
  return address.substr(host.size()).starts_with(path);
}

// The host follows any user part, as the browser reads it: "www.google.com:1@evil.test"
// leads to evil.test.
std::string_view host_of_authority(std::string_view authority) {
  if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
    authority.remove_prefix(at + 1);
  }
  return authority;
}

std::string results_prefix() { return "https://" + std::string(kSearchHost) + "/search?"; }

}  // namespace

bool is_accounts_page(std::string_view address) {
  return starts_with_site(address, kAccountsHost, "/");
}

bool is_search_results_page(std::string_view address) {
  return starts_with_site(address, kSearchHost, "/search?");
}

bool is_search_site_origin(std::string_view address) {
  const std::string origin = "https://" + std::string(kSearchHost);
  if (!address.starts_with(origin)) return false;
  const std::string_view rest = address.substr(origin.size());
  return rest.empty() || rest.front() == '/' || rest.front() == ':';
}

bool leads_outside_google(std::string_view address) {
  std::string_view rest;
  if (address.starts_with("https://")) {
    rest = address.substr(8);
  } else if (address.starts_with("http://")) {
    rest = address.substr(7);
  } else {
    return false;
  }
  const std::size_t authority_end = rest.find_first_of("/?#");
  // is_google_host cuts the port and ignores case.
  if (!is_google_host(host_of_authority(rest.substr(0, authority_end)))) return true;
  std::string_view path =
      authority_end == std::string_view::npos ? std::string_view{} : rest.substr(authority_end);
  path = path.substr(0, path.find_first_of("?#"));
  return path == "/url" || path == "/goto";
}

bool is_google_https_address(std::string_view address) {
  constexpr std::string_view kHttps = "https://";
  if (!address.starts_with(kHttps)) return false;
  const std::string_view rest = address.substr(kHttps.size());
  return is_google_host(host_of_authority(rest.substr(0, rest.find_first_of("/?#"))));
}

std::optional<std::string> exact_matches_url(std::string_view address) {
  if (!is_search_results_page(address)) return std::nullopt;
  const std::string prefix = results_prefix();
  std::vector<std::string_view> parameters;
  std::string_view query = address.substr(prefix.size());
  for (std::size_t start = 0;;) {
    const std::size_t end = query.find('&', start);
    parameters.push_back(query.substr(start, end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  bool has_vsrid = false, has_udm26 = false;
  for (std::string_view p : parameters) {
    has_vsrid = has_vsrid || (p.size() >= 6 && p.starts_with("vsrid="));
    has_udm26 = has_udm26 || p == "udm=26";
  }
  if (!has_vsrid || !has_udm26) return std::nullopt;
  std::string out = prefix;
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    if (i > 0) out.push_back('&');
    out.append(parameters[i] == "udm=26" ? std::string_view("udm=48") : parameters[i]);
  }
  return out;
}

bool is_sign_in_cookie(std::string_view name) {
  return name == "SID" || name == "__Secure-1PSID" || name == "__Secure-3PSID";
}

}  // namespace tessivo
