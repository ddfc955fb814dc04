#pragma once
// Where the editor's two button panels stand beside the selection, where their buttons are,
// where the palette opens beside the Palette button, and the recording control panel's row of
// buttons. Every size is given at 96 dpi and multiplied by the scale of the monitor a panel
// stands on. Lengths and positions are worked out in 64 bits and saturate to the i32 range: a
// settings file may hold any number of query buttons or colours.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "base/rect.h"
#include "capture/frozen_screen.h"
#include "panel/panel.h"
#include "settings/settings.h"

namespace tessivo {

struct EditorSession;

// A panel's content: groups of buttons, set apart by separators.
using PanelGroups = std::vector<std::vector<PanelItem>>;

// One panel placed beside the selection, before its buttons are laid out.
struct PanelPlacement {
  PanelGroups groups;
  IntRect monitor;  // of the monitor it stands on
  float scale = 1;  // that monitor's
  int32_t length = 0;
  int32_t start = 0;   // along the side: x of a horizontal panel, y of a vertical one
  int32_t across = 0;  // the top edge of a horizontal panel, the left edge of a vertical one
  Side requested = Side::bottom;
  Align align = Align::left;
  bool inside = false;  // it stands inside the selection
  Side taken = Side::bottom;
};

struct PanelSet {
  PanelLayout tools;
  PanelLayout queries;
};

// The query buttons of [first, end), by index: those whose mode is not images and those whose
// mode is, each in settings order.
struct QueryButtonSplit {
  std::vector<uint64_t> others;
  std::vector<uint64_t> images;
};
QueryButtonSplit split_query_buttons(std::span<const QueryButton> buttons, uint64_t first,
                                     uint64_t end);

// One group of Query items per non-empty list, in order.
PanelGroups query_groups(std::span<const std::vector<uint64_t>> lists);

// Both panels of a selection with the places the settings give them; the one named `first`
// keeps its place when the two would meet. `monitors` is never empty.
PanelSet panel_set(const IntRect& selection, const Panels& panels, const QueryButtonSplit& buttons,
                   std::span<const Monitor> monitors);

// Outside the selection on the requested side when it fits on the monitor, else on the
// opposite side, else inside along the requested side.
PanelPlacement place_panel(PanelGroups groups, Side side, Align align, const IntRect& selection,
                           std::span<const Monitor> monitors);
// Moves one of two panels that would meet: on one side they stand in a row, the first nearer
// the aligned end; on different sides the second gives way along its own axis.
void separate_panels(PanelPlacement& first, PanelPlacement& second, const IntRect& selection);
// The panel's rectangle, its start kept on its monitor, with its buttons.
PanelLayout layout_panel_buttons(const PanelPlacement& placement);
// The buttons of `groups` in a row (or a column) from the panel's top-left corner, with a
// separator before every group but the first.
PanelLayout layout_button_row(const PanelGroups& groups, const IntRect& panel, bool vertical,
                              float scale, Side side, const IntRect& monitor);

// The palette of `colours` swatches beside the panel's first Palette button, outward; nothing
// when the panel has none.
std::optional<PaletteLayout> palette_geometry(const PanelLayout& panel, uint64_t colours);
// A box beside the panel by one of its buttons (the palette, the bubble): centred on the button
// along the panel and kept on its monitor, round(8) / 2 away from the panel outward, or the
// other way when only that fits on the monitor.
IntRect beside_button(const PanelLayout& panel, const IntRect& button, int64_t width,
                      int64_t height);
// The swatches of a palette box, touching each other along it.
std::vector<IntRect> palette_swatches(const IntRect& palette, uint64_t colours, float scale,
                                      bool vertical);

// The recording control panel: Microphone, Pause (Resume while paused) and Stop right of a time
// label `label_width` px wide, its rectangle and monitor both starting at (0, 0).
PanelLayout recording_control_panel(int32_t label_width, bool paused, float scale);

// The panels of the session's selection; nothing without a valid, non-empty selection or while
// the selection is dragged.
std::optional<PanelSet> layout_panels(const EditorSession& session);
// The open palette beside the tools panel; nothing while it is closed or there are no panels.
std::optional<PaletteLayout> palette_layout(const EditorSession& session);

}  // namespace tessivo
