#pragma once
// The text-reading thread of copy-text.

#include <windows.h>

#include <cstdint>
#include <exception>

#include "base/error.h"
#include "image/image.h"
#include "ocr/recognize.h"
#include "win/base/apartment.h"
#include "win/base/error.h"

namespace tessivo::win {

// `read` on this thread in the multithreaded apartment: its result, or, when the apartment
// cannot be entered or `read` throws, that failure as a reading's error text. The threads that
// begin by reading text report through it.
template <typename T, typename Read>
Result<T> read_in_apartment(Read&& read) {
  const auto failure = [](const Error& error) {
    return std::unexpected(Error::message(ocr_error_text(error)));
  };
  try {
    const Apartment apartment;
    if (FAILED(apartment.entered())) return failure(hresult_error(apartment.entered()));
    return read();
  } catch (const std::exception& e) {
    return failure(Error::message(e.what()));
  } catch (...) {
    return failure(hresult_error(E_UNEXPECTED));
  }
}

// The thread's body: in the multithreaded apartment, reads the picture's text with Windows'
// recogniser and posts the text or the error's text, with `run`, to the overlay. Nothing
// escapes it: any failure becomes an error text that is posted.
void ocr_thread(Image picture, HWND overlay, uint64_t run);

// ocr_thread on a new detached thread; the error when the thread cannot start.
Result<void> start_ocr_thread(Image picture, HWND overlay, uint64_t run);

}  // namespace tessivo::win
