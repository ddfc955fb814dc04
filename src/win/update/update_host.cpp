// TEMPORARY for `host_autoupdate` and `host_push_updates` until the settings in force and the
// settings window exist: automatic updates on (the setting's default), no settings page.
#include "win/update/update_host.h"

#include "win/app/notices.h"
#include "win/shell/paths.h"

namespace tessivo::win {

bool host_autoupdate() { return true; }

void host_notify_error(std::string_view title, std::string_view text) { notify_error(title, text); }

void host_notify_info(std::string_view title, std::string_view text) { notify_info(title, text); }

void host_push_updates(const nlohmann::json&) {}

std::filesystem::path host_updates_dir() { return updates_dir(); }

}  // namespace tessivo::win
