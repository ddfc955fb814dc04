#include "win/ocr/ocr_thread.h"

#include <objbase.h>

#include <exception>
#include <memory>
#include <thread>
#include <utility>

#include "ocr/recognize.h"
#include "win/base/error.h"
#include "win/ocr/winrt_ocr.h"
#include "win/overlay/overlay_results.h"

namespace tessivo::win {
namespace {

// The calling thread in the multithreaded apartment for as long as this lives.
class Apartment {
 public:
  Apartment() : entered_(CoInitializeEx(nullptr, COINIT_MULTITHREADED)) {}
  ~Apartment() {
    if (SUCCEEDED(entered_)) CoUninitialize();
  }
  Apartment(const Apartment&) = delete;
  Apartment& operator=(const Apartment&) = delete;
  HRESULT entered() const { return entered_; }

 private:
  HRESULT entered_;
};

std::unexpected<Error> failure(const Error& error) {
  return std::unexpected(Error::message(ocr_error_text(error)));
}

TextReadResult read_text(const Image& picture) {
  try {
    const Apartment apartment;
    if (FAILED(apartment.entered())) return failure(hresult_error(apartment.entered()));
    WinRtOcr platform;
    return ocr_to_text(picture, platform);
  } catch (const std::exception& e) {
    return failure(Error::message(e.what()));
  } catch (...) {
    return failure(hresult_error(E_UNEXPECTED));
  }
}

}  // namespace

void ocr_thread(Image picture, HWND overlay, uint64_t run) {
  try {
    post_text_result(overlay, run, std::make_unique<TextReadResult>(read_text(picture)));
  } catch (...) {
    // Not even the report could be made: there is nothing left to post.
  }
}

Result<void> start_ocr_thread(Image picture, HWND overlay, uint64_t run) {
  try {
    std::thread(ocr_thread, std::move(picture), overlay, run).detach();
    return {};
  } catch (const std::exception& e) {
    return std::unexpected(Error::message(e.what()));
  }
}

}  // namespace tessivo::win
