#pragma once
// The bubble of text beside a panel button: the status of a running task, of a query being
// sent or of the spoken question (with its dot), else a toast, else the tooltip of the button
// under the pointer. Only one shows at a time, in that order of precedence.

#include <cstdint>
#include <optional>
#include <string>

#include "color/color.h"
#include "editor/editor_host.h"
#include "editor/panels.h"
#include "panel/panel.h"

namespace tessivo {

struct EditorSession;
struct SpokenQuestion;

enum class BubbleDot : uint8_t {
  None,   // no dot and no room for one
  Space,  // the room of a dot that blinks off
  Drawn,
};

// The dot of a question that listens, and of one that waits for the microphone.
inline constexpr Color kListeningRed = rgba(0xE5, 0x39, 0x35);
inline constexpr Color kWaitingGrey = rgba(0x9E, 0x9E, 0x9E);

// What the bubble says and beside which button, before it is placed.
struct BubbleContent {
  std::string text;
  PanelItem anchor;
  BubbleDot dot = BubbleDot::None;
  Color dot_colour = 0;
};

struct Bubble {
  ChromeText text;  // its rectangle is the box less the dot's room
  IntRect box;
  BubbleDot dot = BubbleDot::None;
  float dot_x = 0;  // the centre of a drawn dot
  float dot_y = 0;
  float dot_radius = 0;
  Color dot_colour = 0;
};

// The session's bubble text, translated; nothing when nothing is to be said. The privacy
// model's `download_fraction` is for the Mask tooltip.
std::optional<BubbleContent> bubble_content(const EditorSession& session,
                                            std::optional<float> download_fraction);

// The bubble beside its anchor button (looked up in the tools panel first), outward from that
// panel and inside its monitor; the dot at the left end, or the right end for a language written
// right to left. Nothing when the anchor is not laid out or the text cannot be measured.
std::optional<Bubble> place_bubble(BubbleContent content, const PanelSet& panels,
                                   EditorSurface& measure, bool right_to_left);

// The words heard so far, their last 60 characters after "…" when they are longer.
std::string shorten_status(const SpokenQuestion& question);

}  // namespace tessivo
