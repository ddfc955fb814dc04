#pragma once
// Inside the settings window's module: the program's side of the settings page protocol and
// the window's record as the protocol reaches it.

#include <optional>
#include <string>

#include "preferences/settings_protocol.h"

namespace tessivo::win {

SettingsPageHost& settings_page_host();

// The page's capture flag swapped, answering the old one; none while no window is open.
std::optional<bool> swap_settings_capturing(bool on);
// The folder the dialog is to start in, and the window asked to show it; nothing without one.
void set_pending_folder(std::u16string start);

}  // namespace tessivo::win
