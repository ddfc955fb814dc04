#include "win/tray/site_page.h"

#include "shell/address.h"
#include "text/text.h"
#include "win/app/notices.h"
#include "win/shell/open.h"

namespace tessivo::win {

void open_site_page(std::string_view path) {
  const std::string address = site_page_address(path, current_language.load());
  if (auto opened = shell_open(address); !opened) {
    notify_error(translate("The site didn't open"), opened.error().text());
  }
}

}  // namespace tessivo::win
