// Page addresses as the browser windows meet them (from Google's pages and whatever they link
// to): the navigation tests, the exact-matches address, the check before the default browser
// and the caption, with no crash and the invariants the program relies on.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/utf.h"
#include "browser/navigation_policy.h"
#include "browser/title.h"
#include "shell/address.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  // Only http and https addresses ever leave.
  if (tessivo::leads_outside_google(input) && !input.starts_with("http://") &&
      !input.starts_with("https://")) {
    std::abort();
  }

  // An address that may go to the default browser is one argument of its command and ASCII.
  if (tessivo::is_plain_web_address(input)) {
    if (input.find_first_of(" \"\\\t\r\n") != std::string_view::npos) std::abort();
    for (const char c : input) {
      if (static_cast<unsigned char>(c) < 0x21 || static_cast<unsigned char>(c) > 0x7e)
        std::abort();
    }
  }

  // Exact matches keep the results page and the length, and turn every udm=26 into udm=48.
  if (const auto exact = tessivo::exact_matches_url(input)) {
    if (!tessivo::is_search_results_page(*exact) || exact->size() != input.size()) std::abort();
    if (tessivo::exact_matches_url(*exact)) std::abort();
  }

  // A caption is well-formed UTF-8 of at most 80 characters before its ending.
  if (const auto caption = tessivo::browser_caption(input)) {
    constexpr std::string_view kEnd = " — Tessivo";
    if (!caption->ends_with(kEnd)) std::abort();
    const std::string_view words(caption->data(), caption->size() - kEnd.size());
    if (words.empty() || words.front() == ' ' || words.back() == ' ') std::abort();
    if (tessivo::count_code_points(words) > 81) std::abort();
    if (tessivo::to_utf8(tessivo::to_utf16(*caption)) != *caption) std::abort();
  }
  (void)tessivo::is_accounts_page(input);
  (void)tessivo::is_search_site_origin(input);
  (void)tessivo::is_sign_in_cookie(input);
  return 0;
}
