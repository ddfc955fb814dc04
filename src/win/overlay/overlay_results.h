#pragma once
// The worker threads' results on their way to the overlay window. Each travels as a heap box
// whose address is the message's lParam; the overlay frees it. Only boxes posted through these
// functions are ever taken: a message of the same number posted by another program carries an
// address that is not ours and is ignored, so nobody outside can make the overlay free memory.

#include <windows.h>

#include <cstdint>
#include <memory>
#include <optional>

#include "editor/results.h"

namespace tessivo::win {

// Each posts to the overlay window and gives true, or frees the box and gives false when the
// message could not be posted. Any thread.
bool post_query_result(HWND overlay, uint64_t request, std::unique_ptr<QueryResult> result);
bool post_voice_event(HWND overlay, std::unique_ptr<VoiceEvent> event);
// `run`: the run number the reading or masking was started with.
bool post_text_result(HWND overlay, uint64_t run, std::unique_ptr<TextReadResult> result);
bool post_mask_result(HWND overlay, uint64_t run, std::unique_ptr<MaskResult> result);

// The boxed result of one of the four result messages, owned from now on; nothing when the
// message carries no box that this process posted with that message number.
std::optional<OverlayResult> take_posted_result(UINT message, WPARAM wparam, LPARAM lparam);

}  // namespace tessivo::win
