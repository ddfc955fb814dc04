#pragma once
// The buttons of the editor's panels (and of the recording control panel) as one enumeration:
// what a hit test finds, what a key or a click runs, what a toast or a bubble stands beside.

#include <cstdint>

#include "annotation/tool.h"

namespace tessivo {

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

}  // namespace tessivo
