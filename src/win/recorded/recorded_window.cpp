#include <memory>
#include <string>
#include <thread>
#include <utility>

#include "base/embedded.h"
#include "recorded/recorded_page.h"
#include "text/text.h"
#include "win/app/app_state.h"
#include "win/app/notices.h"
#include "win/base/error.h"
#include "win/base/files.h"
#include "win/base/text.h"
#include "win/clipboard/clipboard.h"
#include "win/page_window/page_window.h"
#include "win/recorded/export.h"
#include "win/recorded/recorded.h"
#include "win/recorded/recorded_messages.h"
#include "win/shell/dialogs.h"
#include "win/shell/file_names.h"
#include "win/shell/paths.h"

namespace tessivo::win {
namespace {

namespace fs = std::filesystem;
using Microsoft::WRL::ComPtr;

constexpr DWORD kRecordedStyle = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr int kDeleteAttempts = 40;
constexpr DWORD kDeletePauseMs = 250;

thread_local RecordedCell state;
// The recording being opened, whose video decides the window's size.
thread_local std::optional<Recording> opening;

bool folder_exists(const fs::path& folder) {
  return GetFileAttributesW(folder.c_str()) != INVALID_FILE_ATTRIBUTES;
}

void delete_with_retries_thread(fs::path folder) {
  for (int attempt = 0; attempt < kDeleteAttempts; ++attempt) {
    delete_folder_tree(folder);
    // An export still writing keeps its file (and so the folder) a moment longer.
    if (!folder_exists(folder)) return;
    Sleep(kDeletePauseMs);
  }
}

void delete_in_background(fs::path folder) {
  if (folder.empty()) return;
  try {
    std::thread(delete_with_retries_thread, folder).detach();
  } catch (...) {
    delete_folder_tree(folder);  // no thread: one attempt now; the next start empties the rest
  }
}

// The platform error's message alone, without its code.
std::string message_alone(const Error& error) {
  if (error.kind() != Error::Kind::Message) {
    if (std::string message = system_message(error.code()); !message.empty()) return message;
  }
  return error.text();
}

PageWindow& frame();

class WinRecordedHost final : public RecordedHost {
 public:
  RecordedCell& cell() override { return state; }
  void post(const nlohmann::json& message) override {
    if (!state.has_value() || state.is_borrowed()) return;
    frame().post(message);
  }
  void close_window() override { close_recorded_window(); }
  void* window_handle() override { return frame().window(); }
  Result<void> start_export(ExportJob job) override { return start_export_thread(std::move(job)); }
  void delete_file(const fs::path& file) override { delete_file_entry(file); }
  Result<void> create_folders(std::u16string_view folder) override {
    return win::create_folders(to_path(folder));
  }
  std::u16string unique_file_path(std::u16string_view folder, std::string_view stem,
                                  std::string_view extension) override {
    return units_of(win::unique_file_path(to_path(folder), stem, extension).native());
  }
  Result<void> move_to_new(const fs::path& from, std::u16string_view to) override {
    return win::move_to_new(from, to_path(to));
  }
  Result<void> move_replacing(const fs::path& from, std::u16string_view to) override {
    return win::move_replacing(from, to_path(to));
  }
  std::optional<std::u16string> save_file_dialog(std::u16string_view folder, std::string_view name,
                                                 std::string_view extension) override {
    auto chosen = win::save_file_dialog(frame().window(), to_path(folder), name, extension);
    if (!chosen) return std::nullopt;
    return units_of(chosen->native());
  }
  Result<void> copy_file_to_clipboard(std::u16string_view file) override {
    return win::copy_file_to_clipboard(frame().window(), to_path(file));
  }
  void notify_error(std::string_view title, std::string_view text) override {
    win::notify_error(title, text);
  }
  void notify_recording_saved(std::u16string_view file, bool copied) override {
    win::notify_recording_saved(to_path(file), copied);
  }
  std::shared_ptr<const Settings> settings_in_force() override { return current_settings(); }
  LocalTime local_time() override { return local_time_now(); }
  std::u16string default_save_folder() override { return units_of(known_folder_path().native()); }
};

WinRecordedHost& host() {
  thread_local WinRecordedHost made;
  return made;
}

void recorded_failed(const Error& error) {
  close_recorded_window();
  notify_error(translate("The recording didn't open"), message_alone(error));
}

// The class or the window could not be made (nothing is stored yet), or the page could not be
// set up in the open window.
void on_failure(const Error& error) {
  if (state.has_value()) {
    recorded_failed(error);
    return;
  }
  opening.reset();  // its files stay until the next start empties the temporary folder
  notify_error(translate("The recording didn't open"), error.text());
}

void on_no_environment() {
  close_recorded_window();
  notify_error(translate("The recording didn't open"), translate("WebView2 didn't start."));
}

IntRect placement(const IntRect& work, uint32_t dpi) {
  const uint32_t vw = opening ? opening->width : 0;
  const uint32_t vh = opening ? opening->height : 0;
  const ClientSize client = recorded_client_size(vw, vh, work.width(), work.height(), dpi);
  RECT r{0, 0, client.width, client.height};
  AdjustWindowRectEx(&r, kRecordedStyle, FALSE, 0);
  const int64_t width = int64_t{r.right} - r.left;
  const int64_t height = int64_t{r.bottom} - r.top;
  const int64_t left = work.left + (int64_t{work.width()} - width) / 2;
  const int64_t top = work.top + (int64_t{work.height()} - height) / 2;
  return {int32_t(left), int32_t(top), int32_t(left + width), int32_t(top + height)};
}

void store_state(HWND) {
  if (!opening) return;
  RecordedState s;
  s.recording = std::move(*opening);
  opening.reset();
  (void)state.replace(std::move(s));
}

Result<void> map_recording_folder(wv2::ICoreWebView2* view) {
  const std::optional<fs::path> folder = recording_folder();
  if (!folder) return std::unexpected(hresult_error(E_POINTER));
  ComPtr<wv2::ICoreWebView2_3> view3;
  if (const HRESULT r = view->QueryInterface(wv2::ICoreWebView2_3::iid,
                                             reinterpret_cast<void**>(view3.GetAddressOf()));
      FAILED(r)) {
    return std::unexpected(hresult_error(r));
  }
  const std::wstring host_name = wide(kRecordingHost);
  if (const HRESULT r = view3->SetVirtualHostNameToFolderMapping(
          host_name.c_str(), folder->c_str(), wv2::COREWEBVIEW2_HOST_RESOURCE_ACCESS_KIND_ALLOW);
      FAILED(r)) {
    return std::unexpected(hresult_error(r));
  }
  return {};
}

// WM_CLOSE, the close button and Alt+F4: the question first.
void ask_to_close(HWND window) {
  const std::wstring text = wide(translate("Save the recording?"));
  const int answer =
      MessageBoxW(window, text.c_str(), L"Tessivo", MB_ICONQUESTION | MB_YESNOCANCEL);
  on_close_answer(host(), answer == IDYES  ? CloseAnswer::Yes
                          : answer == IDNO ? CloseAnswer::No
                                           : CloseAnswer::Cancel);
}

std::optional<LRESULT> own_message(HWND, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case kExportDone: {
      std::unique_ptr<ExportResult> result(reinterpret_cast<ExportResult*>(lparam));
      on_export_done(host(), uint64_t(wparam), std::move(result));
      return 0;
    }
    case kExportProgress:
      on_export_progress(host(), uint64_t(wparam), uint32_t(lparam));
      return 0;
    default:
      return std::nullopt;
  }
}

PageWindow& frame() {
  thread_local PageWindow made(
      PageWindowValues{
          .class_name = L"Tessivo.recorded",
          .procedure = recorded_window_proc,
          .background = RGB(0x1C, 0x1C, 0x1C),
          .style = kRecordedStyle,
          .notify_on_move = true,
      },
      PageWindowHooks{
          .title = recorded_window_title,
          .document =
              [] { return std::string(embedded::find("pages/recorded.html").value_or("")); },
          .on_message = [](std::string_view text) { on_recorded_message(host(), text); },
          .failed = on_failure,
          .no_environment = on_no_environment,
          .opened = store_state,
          .close_requested = ask_to_close,
          .placement = placement,
          .before_handler = map_recording_folder,
          .message = own_message,
      });
  return made;
}

}  // namespace

void open_recorded_window(Recording recording) {
  close_recorded_window();
  opening = std::move(recording);
  frame().open();
  opening.reset();
}

void close_recorded_window() {
  auto taken = state.take();
  if (!taken) return;  // held further up: cannot happen, the state is never held across calls
  std::optional<RecordedState> closed = std::move(*taken);
  if (closed) closed->generation->fetch_add(1);
  frame().close();
  if (closed) delete_in_background(closed->recording.path.parent_path());
}

LRESULT CALLBACK recorded_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  try {
    return frame().window_proc(window, message, wparam, lparam);
  } catch (...) {
    return DefWindowProcW(window, message, wparam, lparam);
  }
}

std::optional<fs::path> recording_folder() {
  auto borrow = state.borrow();
  if (!borrow) return std::nullopt;
  fs::path folder = (*borrow)->recording.path.parent_path();
  if (folder.empty()) return std::nullopt;
  return folder;
}

HWND recorded_window() { return frame().window(); }

std::optional<Recording> recorded_window_recording() {
  auto borrow = state.borrow();
  if (!borrow) return std::nullopt;
  return (*borrow)->recording;
}

bool recorded_window_borrowed() { return state.is_borrowed() || frame().borrowed(); }

}  // namespace tessivo::win
