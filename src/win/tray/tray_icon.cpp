#include "win/tray/tray_icon.h"

#include <shellapi.h>

#include <algorithm>
#include <cstring>

#include "notice/balloon.h"
#include "text/text.h"
#include "win/app/messages.h"
#include "win/base/error.h"

namespace tessivo::win {
namespace {

NOTIFYICONDATAW icon_record(HWND window) {
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = window;
  data.uID = 1;
  return data;
}

Result<void> add_icon_record(HWND window, HICON icon) {
  NOTIFYICONDATAW data = icon_record(window);
  data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  data.uCallbackMessage = AppMessage::kTrayCallback;
  data.hIcon = icon;
  copy_to_wide_buffer(data.szTip, std::size(data.szTip), "Tessivo");
  if (!Shell_NotifyIconW(NIM_ADD, &data)) {
    return fail(std::string(translate("Couldn't add the icon to the notification area.")));
  }
  return {};
}

Result<UniqueGdiObject> colour_bitmap(const IconPixels& pixels) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = pixels.size;
  info.bmiHeader.biHeight = -pixels.size;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  UniqueGdiObject bitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!bitmap || !bits) return std::unexpected(last_os_error());
  const std::vector<std::uint8_t> straight = unpremultiply(pixels.bgra);
  std::memcpy(bits, straight.data(), straight.size());
  return bitmap;
}

}  // namespace

TrayIcon::TrayIcon(HWND window, UniqueIcon small_icon, std::optional<UniqueIcon> large_icon)
    : window(window), small_icon(std::move(small_icon)), large_icon(std::move(large_icon)) {}

TrayIcon::TrayIcon(TrayIcon&& other) noexcept
    : window(other.window),
      small_icon(std::move(other.small_icon)),
      large_icon(std::move(other.large_icon)) {
  other.large_icon.reset();
}

TrayIcon& TrayIcon::operator=(TrayIcon&& other) noexcept {
  if (this != &other) {
    remove();
    window = other.window;
    small_icon = std::move(other.small_icon);
    large_icon = std::move(other.large_icon);
    other.large_icon.reset();
  }
  return *this;
}

TrayIcon::~TrayIcon() { remove(); }

Result<void> TrayIcon::add() const { return add_icon_record(window, small_icon.get()); }

void TrayIcon::remove() {
  const bool held = small_icon || (large_icon && *large_icon);
  if (!held) return;
  NOTIFYICONDATAW data = icon_record(window);
  Shell_NotifyIconW(NIM_DELETE, &data);
  small_icon.reset();
  large_icon.reset();
}

Result<TrayIcon> add_tray_icon(HWND window) {
  const UINT dpi = GetDpiForSystem();
  std::optional<UniqueIcon> large;
  if (auto icon = create_program_icon(GetSystemMetricsForDpi(SM_CXICON, dpi))) {
    large = std::move(*icon);
  }
  auto small = create_program_icon(GetSystemMetricsForDpi(SM_CXSMICON, dpi));
  if (!small) return std::unexpected(small.error());
  TrayIcon tray(window, std::move(*small), std::move(large));
  if (auto added = tray.add(); !added) return std::unexpected(added.error());  // drop removes
  return tray;
}

UiCell<TrayIcon>& tray_icon_cell() {
  thread_local UiCell<TrayIcon> cell;
  return cell;
}

void set_tray_icon(TrayIcon icon) { (void)tray_icon_cell().replace(std::move(icon)); }

std::optional<TrayIcon> take_tray_icon() {
  auto taken = tray_icon_cell().take();
  if (!taken) return std::nullopt;
  return std::move(*taken);
}

void add_tray_icon_again() {
  HWND window = nullptr;
  HICON icon = nullptr;
  // The shell call below can dispatch sent messages: the cell is not kept borrowed.
  if (auto tray = tray_icon_cell().borrow()) {
    window = (*tray)->window;
    icon = (*tray)->small_icon.get();
  }
  if (icon) (void)add_icon_record(window, icon);
}

void copy_to_wide_buffer(wchar_t* field, std::size_t capacity, std::string_view text) {
  if (capacity == 0) return;
  const std::u16string units = units_for_field(text, capacity);
  std::copy(units.begin(), units.end(), field);
  field[units.size()] = L'\0';
}

Result<UniqueIcon> create_program_icon(int size) {
  const auto pixels = program_icon_pixels(std::max(size, 16));
  if (!pixels) return fail(std::string(translate("Couldn't draw the icon.")));
  return icon_from_pixels(*pixels);
}

Result<UniqueIcon> icon_from_pixels(const IconPixels& pixels) {
  if (pixels.size <= 0 || pixels.bgra.size() != std::size_t{4} * pixels.size * pixels.size) {
    return fail(std::string(translate("Couldn't draw the icon.")));
  }
  auto colour = colour_bitmap(pixels);
  if (!colour) return std::unexpected(colour.error());
  // An all-zero mask: the colour bitmap's alpha decides what shows.
  const std::size_t row_bytes = (static_cast<std::size_t>(pixels.size) + 15) / 16 * 2;
  const std::vector<std::uint8_t> zeros(row_bytes * pixels.size, 0);
  UniqueGdiObject mask(CreateBitmap(pixels.size, pixels.size, 1, 1, zeros.data()));
  if (!mask) return std::unexpected(last_os_error());
  ICONINFO info{};
  info.fIcon = TRUE;
  info.hbmMask = static_cast<HBITMAP>(mask.get());
  info.hbmColor = static_cast<HBITMAP>(colour->get());
  UniqueIcon icon(CreateIconIndirect(&info));
  if (!icon) return std::unexpected(last_os_error());
  return icon;
}

std::vector<UniqueIcon> set_window_icons(HWND window) {
  const UINT dpi = GetDpiForWindow(window);
  std::vector<UniqueIcon> icons;
  const std::pair<int, WPARAM> kinds[] = {{SM_CXSMICON, ICON_SMALL}, {SM_CXICON, ICON_BIG}};
  for (const auto& [metric, kind] : kinds) {
    auto icon = create_program_icon(GetSystemMetricsForDpi(metric, dpi));
    if (!icon) continue;
    SendMessageW(window, WM_SETICON, kind, reinterpret_cast<LPARAM>(icon->get()));
    icons.push_back(std::move(*icon));
  }
  return icons;
}

}  // namespace tessivo::win
