#include "win/update/update_host.h"

#include "win/app/app_state.h"
#include "win/app/notices.h"
#include "win/preferences/preferences.h"
#include "win/shell/paths.h"

namespace tessivo::win {

bool host_autoupdate() { return current_settings()->autoupdate; }

void host_notify_error(std::string_view title, std::string_view text) { notify_error(title, text); }

void host_notify_info(std::string_view title, std::string_view text) { notify_info(title, text); }

void host_push_updates(const nlohmann::json& status) { push_updates(status); }

std::filesystem::path host_updates_dir() { return updates_dir(); }

}  // namespace tessivo::win
