#include "win/record/record.h"

#include <dwmapi.h>

#include <chrono>
#include <string>

#include "geometry/scale.h"
#include "record/area.h"
#include "record/recording.h"
#include "text/text.h"
#include "win/app/app_state.h"
#include "win/app/notices.h"
#include "win/base/dwm.h"
#include "win/base/error.h"
#include "win/base/files.h"
#include "win/base/handles.h"
#include "win/base/text.h"
#include "win/grab/grab.h"
#include "win/record/record_state.h"
#include "win/recorded/recorded.h"
#include "win/shell/paths.h"

namespace tessivo::win {
namespace {

namespace fs = std::filesystem;

constexpr DWORD kExcludeFromCapture = 0x11;  // WDA_EXCLUDEFROMCAPTURE
constexpr UINT_PTR kPanelTimer = 1;
constexpr DWORD kFrameExStyle =
    WS_EX_NOACTIVATE | WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TRANSPARENT | WS_EX_TOPMOST;
constexpr DWORD kPanelExStyle = WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW | WS_EX_TOPMOST;

// Milliseconds since the Unix epoch; 0 when the clock is earlier.
uint64_t unix_milliseconds() {
  FILETIME ft;
  GetSystemTimePreciseAsFileTime(&ft);
  const uint64_t ticks = uint64_t{ft.dwHighDateTime} << 32 | ft.dwLowDateTime;
  constexpr uint64_t kUnixEpoch = 116444736000000000;  // in 100 ns since 1601
  return ticks < kUnixEpoch ? 0 : (ticks - kUnixEpoch) / 10000;
}

// A folder of its own: a name that exists (the clock set back, a folder an open recorded
// window owns) is never taken over; the next millisecond's is tried instead.
Result<fs::path> make_recording_folder() {
  const fs::path parent = recordings_dir();
  if (auto made = create_folders(parent); !made) return std::unexpected(made.error());
  uint64_t ms = unix_milliseconds();
  for (int tries = 0; tries < 100000; ++tries, ++ms) {
    const fs::path folder = parent / std::to_wstring(ms);
    if (CreateDirectoryW(folder.c_str(), nullptr)) return folder;
    const DWORD code = GetLastError();
    if (code != ERROR_ALREADY_EXISTS) return std::unexpected(os_error(code));
  }
  return std::unexpected(os_error(ERROR_ALREADY_EXISTS));
}

void show_failure(const Error& error) {
  notify_error(translate("The recording didn't start"), error.text());
}

// What start_recording made before the session is stored; dropped on a failure.
struct Made {
  UniqueWindow frame, panel, hint;
  GdiCanvas canvas;
  UniqueFont panel_font, hint_font;
};

Result<HWND> create_window(const wchar_t* window_class, DWORD ex_style, int32_t x, int32_t y,
                           int32_t width, int32_t height) {
  const HWND window = CreateWindowExW(ex_style, window_class, L"", WS_POPUP, x, y, width, height,
                                      nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!window) return std::unexpected(last_os_error());
  return window;
}

// The ring around the filmed area: the outer rectangle less the inner one.
void cut_ring(HWND frame, int32_t b, int64_t width, int64_t height) {
  const HRGN outer = CreateRectRgn(0, 0, int(width + 2 * b), int(height + 2 * b));
  const HRGN inner = CreateRectRgn(b, b, int(b + width), int(b + height));
  if (outer && inner) CombineRgn(outer, outer, inner, RGN_DIFF);
  if (inner) DeleteObject(inner);
  if (outer && !SetWindowRgn(frame, outer, FALSE)) DeleteObject(outer);
}

// Steps that make the windows, the canvas and the fonts.
Result<Made> make_windows(const IntRect& region, const IntRect& panel, float scale) {
  if (auto registered = register_recording_classes(); !registered) {
    return std::unexpected(registered.error());
  }
  const int32_t b = frame_ring_width(scale);
  const int64_t w = region.width(), h = region.height();
  Made made;
  auto frame = create_window(kFrameClass, kFrameExStyle, region.left - b, region.top - b,
                             int32_t(w + 2 * b), int32_t(h + 2 * b));
  if (!frame) return std::unexpected(frame.error());
  made.frame.reset(*frame);
  auto panel_window = create_window(kPanelClass, kPanelExStyle, panel.left, panel.top,
                                    int32_t(panel.width()), int32_t(panel.height()));
  if (!panel_window) return std::unexpected(panel_window.error());
  made.panel.reset(*panel_window);
  auto hint = create_window(kHintClass, kFrameExStyle, panel.left, panel.top, 1, 1);
  if (!hint) return std::unexpected(hint.error());
  made.hint.reset(*hint);

  cut_ring(made.frame.get(), b, w, h);
  SetLayeredWindowAttributes(made.frame.get(), 0, 255, LWA_ALPHA);
  SetLayeredWindowAttributes(made.hint.get(), 0, 255, LWA_ALPHA);
  for (const HWND window : {made.frame.get(), made.panel.get(), made.hint.get()}) {
    SetWindowDisplayAffinity(window, kExcludeFromCapture);
  }
  for (const HWND window : {made.panel.get(), made.hint.get()}) {
    DwmSetWindowAttribute(window, kDwmWindowCornerPreference, &kDwmCornerRound,
                          sizeof kDwmCornerRound);
  }
  ShowWindow(made.frame.get(), SW_SHOWNOACTIVATE);
  ShowWindow(made.panel.get(), SW_SHOWNOACTIVATE);
  if (!SetTimer(made.panel.get(), kPanelTimer, 50, nullptr)) {
    return std::unexpected(last_os_error());
  }

  auto canvas = GdiCanvas::create(int32_t(panel.width()), int32_t(panel.height()));
  if (!canvas) return std::unexpected(canvas.error());
  made.canvas = std::move(*canvas);
  auto panel_font = create_ui_font(scaled(14, scale), true);
  if (!panel_font) return std::unexpected(panel_font.error());
  made.panel_font = std::move(*panel_font);
  auto hint_font = create_ui_font(scaled(12, scale), false);
  if (!hint_font) return std::unexpected(hint_font.error());
  made.hint_font = std::move(*hint_font);
  return made;
}

void start(const IntRect& selection, const IntRect& panel, const IntRect& monitor, float scale) {
  auto folder = make_recording_folder();
  if (!folder) {
    show_failure(folder.error());
    return;
  }
  const RecordingArea area = recording_area(selection);
  auto shared = std::make_shared<RecordingShared>(remembered_microphone());
  auto made = make_windows(area.region, panel, scale);
  if (!made) {
    show_failure(made.error());
    delete_folder_tree(*folder);
    return;
  }
  const Instant created = std::chrono::steady_clock::now();
  OpenRecording open{
      RecordingSession(shared, panel, monitor, scale, recording_time_label_width(scale), created),
      made->frame.release(),
      made->panel.release(),
      made->hint.release(),
      std::move(made->canvas),
      std::move(made->panel_font),
      std::move(made->hint_font)};
  if (!recording_slot().replace(std::move(open))) return;  // cannot happen: checked free

  RecordingJob job{*folder / L"recording.mp4", shared, area.region,   area.video_width,
                   area.video_height,          panel,  main_window(), scale};
  if (auto started = start_recording_thread(std::move(job)); !started) {
    if (auto taken = recording_slot().take(); taken && *taken) end_recording(std::move(**taken));
    delete_folder_tree(*folder);
    show_failure(started.error());
  }
}

}  // namespace

UiCell<OpenRecording>& recording_slot() {
  thread_local UiCell<OpenRecording> slot;
  return slot;
}

bool& remembered_microphone() {
  thread_local bool on = false;
  return on;
}

void end_recording(OpenRecording open) {
  open.core.shared()->stop = true;
  DestroyWindow(open.hint);
  DestroyWindow(open.panel);
  DestroyWindow(open.frame);
}

TextSize text_size(HDC dc, HFONT font, std::wstring_view text) {
  if (!dc || !font) return {};
  const HGDIOBJ previous = SelectObject(dc, font);
  SIZE size{};
  const bool measured = GetTextExtentPoint32W(dc, text.data(), int(text.size()), &size);
  SelectObject(dc, previous);
  if (!measured) return {};
  return {int32_t(size.cx), int32_t(size.cy)};
}

int32_t recording_time_label_width(float scale) {
  int32_t text = 0;
  auto canvas = GdiCanvas::create(1, 1);
  auto font = create_ui_font(scaled(14, scale), true);
  if (canvas && font) text = text_size(canvas->dc(), font->get(), L"00:00").width;
  return text + scaled(29, scale) + scaled(6, scale);
}

void start_recording(const IntRect& region, const IntRect& panel, const IntRect& monitor,
                     float scale) {
  UiCell<OpenRecording>& slot = recording_slot();
  if (slot.is_borrowed() || slot.has_value()) return;
  start(region, panel, monitor, scale);
}

bool stop_recording() {
  auto taken = recording_slot().take();
  if (!taken || !*taken) return false;
  end_recording(std::move(**taken));
  return true;
}

void on_recording_event(RecordingEvent* raw) {
  const std::unique_ptr<RecordingEvent> event(raw);
  if (!event) return;
  UiCell<OpenRecording>& slot = recording_slot();
  bool ours = false;
  if (auto open = slot.borrow()) ours = event_ends_session(*event, (*open)->core.shared().get());
  if (ours) {
    if (auto taken = slot.take(); taken && *taken) end_recording(std::move(**taken));
  }
  for (const RecordingNotice& notice : recording_event_notices(*event)) {
    notify_error(notice.title, notice.text);
  }
  if (auto* recording = std::get_if<Recording>(&event->result)) {
    open_recorded_window(std::move(*recording));
  }
}

}  // namespace tessivo::win
