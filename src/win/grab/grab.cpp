#include "win/grab/grab.h"

#include <objbase.h>

#include <chrono>
#include <exception>
#include <thread>
#include <utility>

#include "record/capture_source.h"
#include "record/frame_marks.h"
#include "record/grab_loop.h"
#include "video/media_formats.h"
#include "video/remux.h"
#include "video/video_writer.h"
#include "win/app/messages.h"
#include "win/app/notices.h"
#include "win/base/error.h"
#include "win/base/files.h"
#include "win/grab/duplication.h"
#include "win/shell/paths.h"
#include "win/voice/voice.h"

namespace tessivo::win {
namespace {

namespace fs = std::filesystem;

Instant monotonic_now() { return std::chrono::steady_clock::now(); }

void sleep_for(Duration d) { std::this_thread::sleep_for(d); }

}  // namespace

// The cursor's hotspot, looked up only when the cursor's handle changes.
class CursorDrawer {
 public:
  void draw(HDC dc, const IntRect& region, uint32_t width, uint32_t height) {
    CURSORINFO info{};
    info.cbSize = sizeof info;
    if (!GetCursorInfo(&info) || !(info.flags & CURSOR_SHOWING) || !info.hCursor) return;
    if (info.hCursor != cursor_) {
      cursor_ = info.hCursor;
      hotspot_ = {};
      ICONINFO icon{};
      if (GetIconInfo(info.hCursor, &icon)) {
        hotspot_ = {int32_t(icon.xHotspot), int32_t(icon.yHotspot)};
        if (icon.hbmMask) DeleteObject(icon.hbmMask);
        if (icon.hbmColor) DeleteObject(icon.hbmColor);
      }
    }
    const VideoPoint at =
        screen_to_video({info.ptScreenPos.x, info.ptScreenPos.y}, region, width, height);
    DrawIconEx(dc, int(at.x) - hotspot_.x, int(at.y) - hotspot_.y, info.hCursor, 0, 0, 0, nullptr,
               DI_NORMAL);
  }

 private:
  HCURSOR cursor_ = nullptr;
  IntPoint hotspot_;
};

namespace {

// Desktop duplication when the region is filmed at its own size and a monitor holds it all;
// nothing (GDI) otherwise.
std::unique_ptr<DesktopDuplication> try_duplication(const RecordingJob& job,
                                                    const GdiCanvas& canvas) {
  if (job.region.width() != int64_t{job.video_width} ||
      job.region.height() != int64_t{job.video_height}) {
    return nullptr;
  }
  auto made = DesktopDuplication::create(job.region, canvas);
  if (made) return std::move(*made);
  print_error_line("The graphics card doesn't hand the screen over: " + made.error().text());
  return nullptr;
}

}  // namespace

FrameMarker::FrameMarker(const GdiCanvas& canvas, const RecordingJob& job)
    : canvas_(canvas),
      job_(job),
      scale_(mark_scale(job.video_width, job.scale, job.region)),
      pixels_(
          PixmapView::borrow(canvas.pixels(), canvas.width(), canvas.height(), canvas.width() * 4)),
      cursor_(std::make_unique<CursorDrawer>()) {}

FrameMarker::~FrameMarker() = default;

void FrameMarker::draw(Duration recorded) {
  POINT cursor{};
  GetCursorPos(&cursor);
  const IntPoint at{cursor.x, cursor.y};
  draw_at(recorded, at,
          mouse_presses(at, job_.panel_rect, GetAsyncKeyState(VK_LBUTTON),
                        GetAsyncKeyState(VK_RBUTTON)));
}

void FrameMarker::draw_at(Duration recorded, IntPoint cursor, MousePresses presses) {
  GdiFlush();
  const float t = std::chrono::duration<float>(recorded).count();
  if (pixels_) {
    draw_frame_marks(*pixels_, tracker_, t,
                     screen_to_video(cursor, job_.region, job_.video_width, job_.video_height),
                     presses, scale_);
  }
  cursor_->draw(canvas_.dc(), job_.region, job_.video_width, job_.video_height);
  GdiFlush();
}

CaptureOutcome capture_into(RecordingShared& shared, const RecordingJob& job, GdiCanvas& canvas,
                            const std::function<Result<VideoWriter>()>& open_writer) {
  std::unique_ptr<DesktopDuplication> duplication = try_duplication(job, canvas);
  auto writer = open_writer();
  if (!writer) return CaptureFailed{writer.error().text()};
  CaptureSource source(
      duplication.get(), [&] { return gdi_grab_region(canvas, job.region); },
      [](std::string_view line) { print_error_line(line); }, monotonic_now());
  const GrabTarget target{job.video_path, duplication ? kMethodGraphicsCard : kMethodGdi,
                          job.video_width, job.video_height};
  FrameMarker marker(canvas, job);
  GrabLoopPorts ports{
      monotonic_now,
      sleep_for,
      [] {
        (void)GetAsyncKeyState(VK_LBUTTON);
        (void)GetAsyncKeyState(VK_RBUTTON);
      },
      [&] { return source.grab(monotonic_now()); },
      [&](Duration recorded) { marker.draw(recorded); },
      [&](int64_t time) {
        return writer->write_frame(canvas.bytes(), int64_t{canvas.width()} * 4, time,
                                   kFrameDuration);
      },
      [&] { return writer->finish(); },
  };
  return run_grab_schedule(shared, target, ports);
}

namespace {

// Runs the microphone thread; joined by the recording thread, which reads its result.
class VoiceThread {
 public:
  VoiceThread(fs::path path, std::shared_ptr<RecordingShared> shared) : shared_(shared) {
    auto* job = new VoiceJob{std::move(path), std::move(shared)};
    handle_ = CreateThread(nullptr, 0, run, job, 0, nullptr);
    if (!handle_) delete job;  // the recording goes on without voice
  }
  // Left without a join (the capture threw): the thread is stopped and waited for all the same.
  ~VoiceThread() {
    if (!handle_) return;
    shared_->stop = true;
    WaitForSingleObject(handle_, INFINITE);
    CloseHandle(handle_);
  }
  VoiceThread(const VoiceThread&) = delete;
  VoiceThread& operator=(const VoiceThread&) = delete;

  // Whether voice.pcm holds sound; false for a thread that never ran or ended abnormally.
  bool join() {
    if (!handle_) return false;
    WaitForSingleObject(handle_, INFINITE);
    DWORD code = 0;
    const bool sound = GetExitCodeThread(handle_, &code) && code == 1;
    CloseHandle(std::exchange(handle_, nullptr));
    return sound;
  }

 private:
  struct VoiceJob {
    fs::path path;
    std::shared_ptr<RecordingShared> shared;
  };
  static DWORD WINAPI run(void* raw) {
    std::unique_ptr<VoiceJob> job(static_cast<VoiceJob*>(raw));
    try {
      return voice_thread(job->path, job->shared) ? 1 : 0;
    } catch (...) {
      return 0;
    }
  }
  std::shared_ptr<RecordingShared> shared_;
  HANDLE handle_ = nullptr;
};

std::string exception_text(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown failure";
  }
}

void post_event(HWND main_window, std::unique_ptr<RecordingEvent> event) {
  if (!main_window) return;
  if (PostMessageW(main_window, AppMessage::kRecordingEvent, 0,
                   reinterpret_cast<LPARAM>(event.get()))) {
    (void)event.release();
  }
}

DWORD WINAPI recording_thread_entry(void* raw) {
  std::unique_ptr<RecordingJob> job(static_cast<RecordingJob*>(raw));
  try {
    recording_thread(*job);
  } catch (...) {
    // Nothing leaves a thread body; the windows close by the event.
    auto event = std::make_unique<RecordingEvent>();
    event->result = CaptureFailed{exception_text(std::current_exception())};
    event->shared = job->shared;
    job->shared->stop = true;
    delete_folder_tree(job->video_path.parent_path());
    post_event(job->main_window, std::move(event));
  }
  return 0;
}

}  // namespace

Result<void> start_recording_thread(RecordingJob job) {
  auto boxed = std::make_unique<RecordingJob>(std::move(job));
  const HANDLE thread = CreateThread(nullptr, 0, recording_thread_entry, boxed.get(), 0, nullptr);
  if (!thread) return std::unexpected(last_os_error());
  (void)boxed.release();
  CloseHandle(thread);
  return {};
}

void recording_thread(RecordingJob job) {
  const HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  const fs::path folder = job.video_path.parent_path();
  const fs::path voice = folder / L"voice.pcm";
  RecordingShared& shared = *job.shared;
  CaptureOutcome outcome;
  bool sound = false;
  {
    VoiceThread microphone(voice, job.shared);
    outcome = grab_loop(shared, job);
    shared.stop = true;
    sound = microphone.join();
  }
  auto event = std::make_unique<RecordingEvent>();
  if (auto* recording = std::get_if<Recording>(&outcome)) {
    if (sound) event->sound_problem = mix_voice_and_video(*recording, voice);
  } else {
    delete_folder_tree(folder);
  }
  event->result = std::move(outcome);
  event->shared = job.shared;
  if (SUCCEEDED(com)) CoUninitialize();
  post_event(job.main_window, std::move(event));
}

CaptureOutcome grab_loop(RecordingShared& shared, const RecordingJob& job) {
  auto canvas = GdiCanvas::create(int32_t(job.video_width), int32_t(job.video_height));
  if (!canvas) return CaptureFailed{canvas.error().text()};
  return capture_into(shared, job, *canvas, [&] {
    return VideoWriter::open(job.video_path, job.video_width, job.video_height, std::nullopt);
  });
}

Result<void> gdi_grab_region(const GdiCanvas& canvas, const IntRect& region) {
  GdiFlush();
  SetLastError(ERROR_SUCCESS);
  const ScreenDc screen;
  if (!screen.get()) return std::unexpected(gdi_error(ERROR_INVALID_HANDLE));
  const int w = int(region.width()), h = int(region.height());
  SetLastError(ERROR_SUCCESS);
  BOOL copied = FALSE;
  if (w == canvas.width() && h == canvas.height()) {
    copied =
        BitBlt(canvas.dc(), 0, 0, w, h, screen.get(), region.left, region.top, kSrcCopyCaptureBlt);
  } else {
    SetStretchBltMode(canvas.dc(), HALFTONE);
    SetBrushOrgEx(canvas.dc(), 0, 0, nullptr);
    SetLastError(ERROR_SUCCESS);
    copied = StretchBlt(canvas.dc(), 0, 0, canvas.width(), canvas.height(), screen.get(),
                        region.left, region.top, w, h, kSrcCopyCaptureBlt);
  }
  if (!copied) return std::unexpected(gdi_error(ERROR_INVALID_HANDLE));
  return {};
}

std::optional<std::string> mix_voice_and_video(Recording& recording, const fs::path& voice) {
  const fs::path mixed = recording.path.parent_path() / L"mixed.mp4";
  if (auto remuxed = remux_with_voice(recording.path, voice, mixed); !remuxed) {
    return remuxed.error().text();
  }
  // A plain rename onto the existing video would fail and lose the voice.
  if (auto moved = move_over(mixed, recording.path); !moved) return moved.error().text();
  recording.voice = voice;
  return std::nullopt;
}

}  // namespace tessivo::win
