#include "query/google.h"

#include <utility>

namespace tessivo {

bool is_google_host(std::string_view host) {
  host = host.substr(0, host.find(':'));
  if (host.size() < kGoogleDomain.size()) return false;
  std::string lower(host);
  for (char& ch : lower) {
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  }
  if (lower == kGoogleDomain) return true;
  const std::string_view view = lower;
  return view.size() > kGoogleDomain.size() && view.ends_with(kGoogleDomain) &&
         view[view.size() - kGoogleDomain.size() - 1] == '.';
}

std::string_view google_hl_code(Language language) {
  static constexpr std::pair<std::string_view, std::string_view> kGoogleCodes[] = {
      {"zh", "zh-CN"}, {"pt", "pt-BR"}, {"he", "iw"}, {"nb", "no"}, {"fil", "tl"}};
  const std::string_view code = LANGUAGES[language < kLanguageCount ? language : 0].code;
  for (const auto& [ours, google] : kGoogleCodes) {
    if (code == ours) return google;
  }
  return code;
}

}  // namespace tessivo
