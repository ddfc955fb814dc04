#pragma once
// The sign-in invitation's card without its window: where it sits beside the taskbar before
// and after the page reported its size, the speech its page is given, and whether the
// start-up sign-in answer opens it now or leaves it for the end of the first-run chain.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "base/rect.h"

namespace tessivo {

enum class TaskbarEdge : std::uint8_t { left, top, right, bottom };

// The card before the page reported its size: 380 by 150, unscaled, 12 pixels inside the work
// area's corner nearest to the taskbar's; none: the taskbar's place is unknown (bottom right).
IntRect invite_box_at_open(const IntRect& work_area, std::optional<TaskbarEdge> taskbar);

// One of the page's numbers: an integer as it is, a fraction rounded up, within the 32-bit
// signed range, not-a-number 0; `missing` when the value is absent or no number.
std::int32_t invite_page_number(const nlohmann::json* value, std::int32_t missing);

// The card once the page reported {"width", "height"} in CSS pixels: scaled by the window's
// dpi (96 below 97), the margin 12 pixels scaled; a negative size counts as 0 and the card
// never leaves the work area.
IntRect invite_box_after_size(const IntRect& work_area, std::optional<TaskbarEdge> taskbar,
                              std::uint32_t window_dpi, const nlohmann::json& message);

// The speech object's JSON text with every "<" written \u003c, so that it can stand inside the
// page's script element.
std::string invite_speech(std::string_view language, const nlohmann::json& texts,
                          bool right_to_left);

// The speech in current_language: its code, the translation document's section "invite" and
// its direction.
std::string current_invite_speech();

// The page with its marker "{{speech}}" replaced by the speech.
std::string invite_document(std::string_view page, std::string_view speech);

// What the start-up sign-in answer does with the invitation.
enum class StartInvite : std::uint8_t { none, open_now, pending };
// `chain_window_open`: the guide, the language chooser or the keys window is open.
StartInvite start_invite(bool signed_in, bool chain_window_open);

}  // namespace tessivo
