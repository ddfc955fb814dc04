#pragma once
// The masking thread: one run from the rendered selection to the rectangles posted to the
// overlay, with the diagnostic files kept when SCREENSHOT_MASKING_KEEP names a folder.

#include <windows.h>

#include <cstdint>

#include "base/error.h"
#include "base/rect.h"
#include "image/image.h"

namespace tessivo::win {

struct MaskJob {
  Image image;        // the selection cut from the frozen screen with its shapes drawn
  IntRect selection;  // in the editor's coordinates; the picture's (0, 0) is its top-left corner
  HWND window = nullptr;  // the overlay, which receives the result
  uint64_t run = 0;       // the editor's run number, posted back with the result
};

// The thread's body: reads the picture's text in the multithreaded apartment, finds the private
// data in it, keeps the files when asked, and posts the rectangles (editor coordinates) or the
// error's text to the overlay. A failure keeps nothing and prints nothing; a keep that fails
// prints one line on the error stream and the rectangles still go. Nothing escapes it.
void masking_thread(MaskJob job);

// masking_thread on a new detached thread; the error when the thread cannot start.
Result<void> start_masking_thread(MaskJob job);

}  // namespace tessivo::win
