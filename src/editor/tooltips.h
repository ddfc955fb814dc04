#pragma once
// The short text that names a panel button with its shortcut, shown in the bubble once the
// pointer has rested on the button, and the pieces of it that other texts share.

#include <cstdint>
#include <optional>
#include <string>

#include "panel/panel.h"
#include "settings/settings.h"

namespace tessivo {

// The tooltip of the button, translated into current_language; empty for the recording
// control panel's buttons and for none. `download_fraction` is the privacy model's download,
// which the Mask tooltip shows while it runs.
std::string tooltip_text(const Settings& settings, PanelItem item,
                         std::optional<float> download_fraction);

// A whole percentage for a download that is not finished: floor(fraction x 100) limited to
// 0..99, a NaN giving 0.
std::string model_progress_percent(float fraction);

// The first character of the button's key with a to z made upper case; nothing when the button
// has no key.
std::optional<std::string> button_key_label(const QueryButton& button);

// The picture of a query button: its own, else the image-search one for an images button and
// the Google one for the others.
Icon query_button_icon(const QueryButton& button);

}  // namespace tessivo
