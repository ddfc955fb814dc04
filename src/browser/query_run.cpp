#include "browser/query_run.h"

#include "browser/navigation_policy.h"
#include "query/failure.h"
#include "text/text.h"

namespace tessivo {

bool is_report_source(std::string_view source) { return is_google_https_address(source); }

std::string failure_notice_text(std::string_view text, Mode mode, bool picture_copied) {
  std::string out(text);
  if (picture_copied) {
    out += ' ';
    out += paste_hint_text(mode);
  }
  return out;
}

std::string shown_page_notice_text(std::string_view text) {
  std::string out(text);
  out += ' ';
  out += translate("The window with it is open.");
  return out;
}

}  // namespace tessivo
