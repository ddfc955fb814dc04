#pragma once
// The editor's paint: the frozen picture copied into the back buffer, dimmed outside the
// selection (or the highlighted window), and the chrome drawn over it, back to front, with the
// texts last. Only the painted area is copied, dimmed and drawn.

#include <optional>

#include "base/rect.h"
#include "editor/session.h"
#include "panel/panel.h"

namespace tessivo {

// Paints `area` (image coordinates) into the session's canvas and gives the area clipped to
// the image, which the host then copies to the window; nothing when nothing is to be copied.
// `download_fraction` is the privacy model's download, shown on the Mask button.
std::optional<IntRect> paint_session(EditorSession& session, const IntRect& area,
                                     std::optional<float> download_fraction);

// What the panels show of the session.
EditorPanelView panel_view(const EditorSession& session, std::optional<float> download_fraction);

}  // namespace tessivo
