#pragma once
// What the updater needs of the rest of the program: the settings in force, the notices, the
// settings page, the updates folder and the main window's message number. Each is the
// narrowest call the updater makes.

#include <windows.h>

#include <filesystem>
#include <string_view>

#include <nlohmann/json.hpp>

#include "win/app/messages.h"

namespace tessivo::win {

// AppMessage::UpdateResult: lParam owns a boxed UpdateReport.
inline constexpr UINT kUpdateResultMessage = AppMessage::kUpdateResult;

// The `autoupdate` setting in force.
bool host_autoupdate();
// The error and information balloons.
void host_notify_error(std::string_view title, std::string_view text);
void host_notify_info(std::string_view title, std::string_view text);
// Sends the update status object to the settings page when it is open.
void host_push_updates(const nlohmann::json& status);
// %LOCALAPPDATA%\Tessivo\updates ("." in place of LOCALAPPDATA when it is unset).
std::filesystem::path host_updates_dir();

}  // namespace tessivo::win
