#pragma once
// A message-only window that stands in for the recorded window: an export thread's reports
// are collected from it as they arrive.

#include <windows.h>

#include <chrono>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "recorded/export_types.h"
#include "win/base/handles.h"
#include "win/recorded/export.h"
#include "win/recorded/recorded_messages.h"

namespace tessivo::test {

struct ExportReports {
  std::vector<uint32_t> progress;  // of this export's number
  std::unique_ptr<ExportResult> result;
  uint64_t done_number = 0;
};

class ExportWindow {
 public:
  ExportWindow()
      : window_(CreateWindowExW(0, L"STATIC", nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                nullptr, nullptr)) {}
  HWND get() const { return window_.get(); }

  // Runs the job's thread, waits for it, then takes what it posted.
  ExportReports run(ExportJob job) {
    const uint64_t number = job.number;
    std::thread thread(win::export_recording_thread, std::move(job));
    thread.join();
    ExportReports reports;
    MSG msg;
    while (PeekMessageW(&msg, window_.get(), 0, 0, PM_REMOVE)) {
      if (msg.message == win::kExportProgress && msg.wParam == number) {
        reports.progress.push_back(static_cast<uint32_t>(msg.lParam));
      } else if (msg.message == win::kExportDone) {
        reports.result.reset(reinterpret_cast<ExportResult*>(msg.lParam));
        reports.done_number = msg.wParam;
      }
    }
    return reports;
  }

  ExportJob job(std::filesystem::path source, std::filesystem::path output, bool video, double from,
                double to, bool whole) const {
    ExportJob job;
    job.source = std::move(source);
    job.output = std::move(output);
    job.generation = std::make_shared<std::atomic<uint64_t>>(1);
    job.window = window_.get();
    job.number = 1;
    job.from = from;
    job.to = to;
    job.video = video;
    job.whole = whole;
    return job;
  }

 private:
  win::UniqueWindow window_;
};

inline const ExportResult::Done* done_of(const ExportReports& r) {
  return r.result ? std::get_if<ExportResult::Done>(&r.result->value) : nullptr;
}
inline const ExportResult::Failed* failed_of(const ExportReports& r) {
  return r.result ? std::get_if<ExportResult::Failed>(&r.result->value) : nullptr;
}
inline bool cancelled(const ExportReports& r) {
  return r.result && std::holds_alternative<ExportResult::Cancelled>(r.result->value);
}

}  // namespace tessivo::test
