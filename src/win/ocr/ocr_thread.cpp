#include "win/ocr/ocr_thread.h"

#include <exception>
#include <memory>
#include <string>
#include <thread>
#include <utility>

#include "win/ocr/winrt_ocr.h"
#include "win/overlay/overlay_results.h"

namespace tessivo::win {

void ocr_thread(Image picture, HWND overlay, uint64_t run) {
  try {
    auto text = read_in_apartment<std::string>([&] {
      WinRtOcr platform;
      return ocr_to_text(picture, platform);
    });
    post_text_result(overlay, run, std::make_unique<TextReadResult>(std::move(text)));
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
