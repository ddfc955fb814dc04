#include "shell/address.h"

#include <cstddef>

namespace tessivo {

std::string percent_encode(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size());
  for (const char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    const bool plain = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') ||
                       b == '-' || b == '.' || b == '_' || b == '~';
    if (plain) {
      out.push_back(ch);
    } else {
      out.push_back('%');
      out.push_back(kHex[b >> 4]);
      out.push_back(kHex[b & 15]);
    }
  }
  return out;
}

std::string file_address(std::string_view path_text) {
  std::string address = "file:///";
  std::size_t start = 0;
  for (bool first = true;; first = false) {
    const std::size_t cut = path_text.find_first_of("\\/", start);
    const std::string_view piece = path_text.substr(start, cut - start);
    if (!first) address.push_back('/');
    address += first ? std::string(piece) : percent_encode(piece);
    if (cut == std::string_view::npos) break;
    start = cut + 1;
  }
  return address;
}

bool is_plain_web_address(std::string_view address) {
  constexpr std::string_view kAllowed =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~:/?#[]@!$&'()*+,;=%";
  if (address.find_first_not_of(kAllowed) != std::string_view::npos) return false;
  const auto has_scheme = [&](std::string_view scheme) {
    if (address.size() < scheme.size()) return false;
    for (std::size_t i = 0; i < scheme.size(); ++i) {
      const char c = address[i];
      if ((c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c) != scheme[i]) return false;
    }
    return true;
  };
  std::string_view rest;
  if (has_scheme("https://")) {
    rest = address.substr(8);
  } else if (has_scheme("http://")) {
    rest = address.substr(7);
  } else {
    return false;
  }
  std::string_view host = rest.substr(0, rest.find_first_of("/?#"));
  if (const std::size_t at = host.rfind('@'); at != std::string_view::npos) {
    host.remove_prefix(at + 1);
  }
  // A bracketed IPv6 literal keeps its colons; otherwise the port goes.
  if (!host.starts_with('[')) host = host.substr(0, host.find(':'));
  return !host.empty();
}

std::string_view site_base_address() { return TESSIVO_SITE; }

std::string_view repository_address() { return TESSIVO_REPOSITORY; }

std::string site_page_address(std::string_view path, Language language) {
  std::string address(site_base_address());
  if (language >= 1 && language <= 5) address.append("/").append(LANGUAGES[language].code);
  address.append(path);
  return address;
}

}  // namespace tessivo
