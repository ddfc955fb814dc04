#include "win/masking/masking.h"

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "mask/masking_dump.h"
#include "mask/masking_run.h"
#include "privacy/model_spans.h"
#include "win/app/notices.h"
#include "win/base/files.h"
#include "win/ocr/ocr_thread.h"
#include "win/ocr/winrt_ocr.h"
#include "win/overlay/overlay_results.h"
#include "win/shell/paths.h"

namespace tessivo::win {
namespace {

class WindowsKeptFiles final : public KeptFileWriter {
 public:
  Result<void> create_folders(std::u16string_view folder) override {
    return win::create_folders(to_path(folder));
  }
  Result<void> write_file(std::u16string_view path, std::span<const uint8_t> bytes) override {
    return win::write_file(to_path(path), bytes);
  }
};

int64_t unix_milliseconds() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// The picture, a marked copy and the report, when SCREENSHOT_MASKING_KEEP names a folder.
void keep_when_asked(const MaskJob& job, const MaskFindings& findings) {
  const std::optional<std::u16string> folder =
      system_path_environment().variable(u"SCREENSHOT_MASKING_KEEP");
  if (!folder) return;
  WindowsKeptFiles files;
  const auto kept = keep_masking_files(files, *folder, kept_files_name(unix_milliseconds()),
                                       job.image, findings.report, findings.rects);
  if (!kept) print_error_line("The masking wasn't kept: " + kept.error().text());
}

MaskResult run_masking(const MaskJob& job) {
  return read_in_apartment<std::vector<IntRect>>([&]() -> MaskResult {
    WinRtOcr platform;
    const auto readings = recognize_text(job.image, platform);
    if (!readings) return std::unexpected(readings.error());
    const MaskFindings findings = find_private_rects(*readings, privacy_model_spans);
    keep_when_asked(job, findings);
    return move_into_selection(findings.rects, job.selection);
  });
}

}  // namespace

void masking_thread(MaskJob job) {
  try {
    post_mask_result(job.window, job.run, std::make_unique<MaskResult>(run_masking(job)));
  } catch (...) {
    // Not even the result could be made: there is nothing left to post.
  }
}

Result<void> start_masking_thread(MaskJob job) {
  try {
    std::thread(masking_thread, std::move(job)).detach();
    return {};
  } catch (const std::exception& e) {
    return std::unexpected(Error::message(e.what()));
  }
}

}  // namespace tessivo::win
