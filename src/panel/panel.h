#pragma once
// The button panels as the editor lays them out and the painters draw them: the buttons (of the
// editor's panels and of the recording control panel) as one enumeration, a laid-out panel, the
// opened palette, the state a panel shows, and the texts drawn over them at the end of a paint.
// Both the layout and the painters use these; neither owns them.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "annotation/tool.h"
#include "base/rect.h"
#include "settings/settings.h"

namespace tessivo {

// What a hit test finds, what a key or a click runs, what a toast or a bubble stands beside.
struct PanelItem {
  enum class Kind : uint8_t {
    Tool = 0,  // with `tool`
    Palette = 1,
    Mask = 2,
    Undo = 3,
    Copy = 4,
    CopyText = 5,
    Save = 6,
    Record = 7,
    Query = 8,  // with `button`, an index into the settings' query buttons
    Close = 9,
    Microphone = 10,
    Pause = 11,
    Resume = 12,
    Stop = 13,
    None = 14,  // no item: what a hit test on nothing gives
  };

  Kind kind = Kind::None;
  Tool tool = Tool::None;  // meaningful for Kind::Tool only
  uint64_t button = 0;     // meaningful for Kind::Query only

  static constexpr PanelItem none() { return {}; }
  static constexpr PanelItem of(Kind kind) { return {kind, Tool::None, 0}; }
  static constexpr PanelItem of_tool(Tool tool) { return {Kind::Tool, tool, 0}; }
  static constexpr PanelItem of_query(uint64_t button) { return {Kind::Query, Tool::None, button}; }

  constexpr bool is_none() const { return kind == Kind::None; }

  // The same button: equal kinds, and for Tool the same tool, for Query the same index.
  friend constexpr bool operator==(const PanelItem& a, const PanelItem& b) {
    if (a.kind != b.kind) return false;
    if (a.kind == Kind::Tool) return a.tool == b.tool;
    if (a.kind == Kind::Query) return a.button == b.button;
    return true;
  }
};

struct PanelButton {
  PanelItem item;
  IntRect rect;  // its square
  friend bool operator==(const PanelButton&, const PanelButton&) = default;
};

// One laid-out panel.
struct PanelLayout {
  std::vector<PanelButton> items;   // in order
  std::vector<IntRect> separators;  // one between each two adjacent groups
  IntRect panel;
  IntRect monitor;        // of the monitor it stands on: popups beside the panel stay inside it
  float scale = 1;        // that monitor's
  bool vertical = false;  // the buttons run top to bottom
  // Away from the selection: the side taken, or its opposite when the panel stands inside it.
  Side side = Side::bottom;
  friend bool operator==(const PanelLayout&, const PanelLayout&) = default;
};

// The opened colour palette: one square per palette colour, in palette order, and its box.
struct PaletteLayout {
  std::vector<IntRect> swatches;
  IntRect palette;
  friend bool operator==(const PaletteLayout&, const PaletteLayout&) = default;
};

// A text that the final pass of a paint draws, centred in `rect` (it may overflow it).
struct ChromeText {
  std::string text;  // UTF-8
  IntRect rect;
  int32_t size = 0;     // pixel height of the font
  uint32_t colour = 0;  // colour word: red in the low byte; the low 24 bits are drawn
  bool semibold = false;
  friend bool operator==(const ChromeText&, const ChromeText&) = default;
};

// What a panel shows besides its layout.
struct EditorPanelView {
  // 1 while a query or a spoken question is under way: every button is disabled then but that
  // query's, which is drawn active.
  uint64_t active = 0;
  uint64_t active_button = 0;
  bool microphone_on = false;  // the Microphone button's picture; on: a level bar under it
  float microphone_level = 0;  // 0 to 1
  std::optional<float> download_fraction;  // a bar under the Mask button, 0 to 1
  PanelItem hover;
  std::vector<Icon> icons;  // of each query button, by button index
  uint32_t colour = 0;      // the drawing colour (a colour word), on the Palette button
  float width = 4;          // the drawing width at 96 dpi, sizing the Palette button's dot
  bool has_shapes = false;  // Undo is enabled only then
  bool pause_enabled = false;
  bool listening = false;  // the active query button is red instead of the accent
  Tool tool = Tool::None;  // drawn active
  friend bool operator==(const EditorPanelView&, const EditorPanelView&) = default;
};

}  // namespace tessivo
