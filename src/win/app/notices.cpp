#include "win/app/notices.h"

// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include <algorithm>
#include <string>

#include "base/ui_cell.h"
#include "notice/balloon.h"
#include "text/text.h"
#include "win/base/text.h"
#include "win/tray/tray_icon.h"

namespace tessivo::win {
namespace {

static_assert(kBalloonInfo == NIIF_INFO && kBalloonWarning == NIIF_WARNING &&
              kBalloonUser == NIIF_USER && kBalloonNoSound == NIIF_NOSOUND &&
              kBalloonLargeIcon == NIIF_LARGE_ICON);
static_assert(std::size(NOTIFYICONDATAW{}.szInfoTitle) == kBalloonTitleCapacity &&
              std::size(NOTIFYICONDATAW{}.szInfo) == kBalloonTextCapacity &&
              std::size(NOTIFYICONDATAW{}.szTip) == kTipCapacity);

UiCell<std::filesystem::path>& balloon_action_cell() {
  thread_local UiCell<std::filesystem::path> cell;
  return cell;
}

void write_error_stream(std::string_view bytes) {
  const HANDLE stream = GetStdHandle(STD_ERROR_HANDLE);
  if (stream == nullptr || stream == INVALID_HANDLE_VALUE) return;
  while (!bytes.empty()) {
    DWORD written = 0;
    const auto chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1 << 20));
    if (!WriteFile(stream, bytes.data(), chunk, &written, nullptr) || written == 0) return;
    bytes.remove_prefix(written);
  }
}

template <std::size_t N>
void put_units(wchar_t (&field)[N], const std::u16string& units) {
  std::copy(units.begin(), units.end(), field);
  field[units.size()] = L'\0';
}

void notify_saved(const std::filesystem::path& path, std::string_view title) {
  const std::string text = narrow(path.native());
  write_error_stream(notice_line(title, text));
  set_balloon_action(path);
  show_tray_balloon(title, text, false);
}

}  // namespace

void print_error_line(std::string_view text) {
  std::string line(text);
  line.push_back('\n');
  write_error_stream(line);
}

void show_tray_balloon(std::string_view title, std::string_view text, bool is_error) {
  HWND window = nullptr;
  HICON large_icon = nullptr;
  {
    // The shell call below can dispatch sent messages: the cell is not kept borrowed.
    auto tray = tray_icon_cell().borrow();
    if (!tray) return;
    window = (*tray)->window;
    if ((*tray)->large_icon) large_icon = (*tray)->large_icon->get();
  }
  const BalloonFields fields = balloon_fields(title, text, is_error, large_icon != nullptr);
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = window;
  data.uID = 1;
  data.uFlags = NIF_INFO;
  put_units(data.szInfoTitle, fields.title);
  put_units(data.szInfo, fields.text);
  data.dwInfoFlags = fields.flags;
  if (fields.uses_large_icon) data.hBalloonIcon = large_icon;
  Shell_NotifyIconW(NIM_MODIFY, &data);
}

void notify_error(std::string_view title, std::string_view text) {
  write_error_stream(notice_line(title, text));
  set_balloon_action(std::nullopt);
  show_tray_balloon(title, text, true);
}

void notify_info(std::string_view title, std::string_view text) {
  write_error_stream(notice_line(title, text));
  set_balloon_action(std::nullopt);
  show_tray_balloon(title, text, false);
}

void notify_screenshot_saved(const std::filesystem::path& path, bool copied) {
  notify_saved(path,
               copied ? translate("Screenshot saved and copied") : translate("Screenshot saved"));
}

void notify_recording_saved(const std::filesystem::path& path, bool copied) {
  notify_saved(path,
               copied ? translate("Recording saved and copied") : translate("Recording saved"));
}

void set_balloon_action(std::optional<std::filesystem::path> path) {
  if (path) {
    (void)balloon_action_cell().replace(std::move(*path));
  } else {
    (void)balloon_action_cell().take();
  }
}

std::optional<std::filesystem::path> balloon_click_path() {
  auto path = balloon_action_cell().borrow();
  if (!path) return std::nullopt;
  return **path;
}

void show_fatal_error(std::string_view text) {
  print_error_line(text);
  MessageBoxW(nullptr, wide(text).c_str(), L"Tessivo", MB_ICONERROR);
}

}  // namespace tessivo::win
