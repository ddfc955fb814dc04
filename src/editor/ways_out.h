#pragma once
// The ways out of the editor that need no worker: the picture copied, saved as a PNG file, or
// its region handed to the recorder (the commands are Editor::copy, save and record). What
// they decide without the session is here.

#include <cstdint>

#include "base/rect.h"
#include "capture/frozen_screen.h"
#include "settings/settings.h"

namespace tessivo {

// The top-left corner of the recording control panel (w x h): centred on the Record button
// and flush with the edge of the queries panel that faces the selection (the panel's `side`),
// then moved into the monitor; a panel larger than the monitor keeps its left or top edge on
// the monitor's. All in frozen-image coordinates.
IntPoint recording_panel_position(const IntRect& record_button, const IntRect& queries_panel,
                                  Side side, const IntRect& monitor, int32_t w, int32_t h);

}  // namespace tessivo
