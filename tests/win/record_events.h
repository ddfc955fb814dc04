#pragma once
// A message-only window that stands in for the main window of a recording: the recording
// thread's one report is collected from it.

#include <windows.h>

#include <chrono>
#include <memory>

#include "record/recording.h"
#include "shell_fixtures.h"
#include "win/app/messages.h"
#include "win/base/handles.h"

namespace tessivo::test {

class RecordingEventWindow {
 public:
  RecordingEventWindow() : window_(make_message_window(L"recording events")) {}
  HWND get() const { return window_.get(); }

  // The event, once it came within `timeout`; none otherwise.
  std::unique_ptr<RecordingEvent> wait(std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    MSG msg;
    while (std::chrono::steady_clock::now() < end) {
      if (PeekMessageW(&msg, window_.get(), win::AppMessage::kRecordingEvent,
                       win::AppMessage::kRecordingEvent, PM_REMOVE)) {
        return std::unique_ptr<RecordingEvent>(reinterpret_cast<RecordingEvent*>(msg.lParam));
      }
      Sleep(10);
    }
    return nullptr;
  }

 private:
  win::UniqueWindow window_;
};

}  // namespace tessivo::test
