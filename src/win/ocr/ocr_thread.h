#pragma once
// The text-reading thread of copy-text.

#include <windows.h>

#include <cstdint>

#include "base/error.h"
#include "image/image.h"

namespace tessivo::win {

// The thread's body: in the multithreaded apartment, reads the picture's text with Windows'
// recogniser and posts the text or the error's text, with `run`, to the overlay. Nothing
// escapes it: any failure becomes an error text that is posted.
void ocr_thread(Image picture, HWND overlay, uint64_t run);

// ocr_thread on a new detached thread; the error when the thread cannot start.
Result<void> start_ocr_thread(Image picture, HWND overlay, uint64_t run);

}  // namespace tessivo::win
