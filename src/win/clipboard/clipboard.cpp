#include "win/clipboard/clipboard.h"

#include <cstring>
#include <vector>

#include "base/utf.h"
#include "clipboard/clipboard_blocks.h"
#include "win/base/error.h"

namespace tessivo::win {
namespace {

// The error code of the last failed attempt, or ERROR_SUCCESS once the clipboard is open.
DWORD try_open_clipboard(HWND window) {
  DWORD code = ERROR_SUCCESS;
  for (int attempt = 0; attempt < clipboard_open_attempts; ++attempt) {
    SetLastError(ERROR_SUCCESS);
    if (OpenClipboard(window)) return ERROR_SUCCESS;
    code = GetLastError();
    Sleep(clipboard_retry_ms);
  }
  // A failure that left no code still must not read as success.
  return code != ERROR_SUCCESS ? code : ERROR_ACCESS_DENIED;
}

// Replaces the clipboard's content with one block of one format.
Result<void> write_clipboard(HWND window, UINT format, std::span<const uint8_t> block) {
  if (const DWORD code = try_open_clipboard(window); code != ERROR_SUCCESS) {
    return std::unexpected(os_error(code));
  }
  EmptyClipboard();
  Result<void> result = set_clipboard_data(format, block);
  CloseClipboard();
  return result;
}

// Decodes UTF-16 units up to the first NUL.
std::string text_of_units(const wchar_t* units, std::size_t count) {
  std::size_t length = 0;
  while (length < count && units[length] != 0) ++length;
  return to_utf8(std::u16string_view(reinterpret_cast<const char16_t*>(units), length));
}

}  // namespace

bool open_clipboard(HWND window) { return try_open_clipboard(window) == ERROR_SUCCESS; }

Result<void> set_clipboard_data(UINT format, std::span<const uint8_t> bytes) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
  if (!block) return std::unexpected(last_os_error());
  void* memory = GlobalLock(block);
  if (!memory) {
    const Error error = last_os_error();
    GlobalFree(block);
    return std::unexpected(error);
  }
  if (!bytes.empty()) std::memcpy(memory, bytes.data(), bytes.size());
  GlobalUnlock(block);
  if (!SetClipboardData(format, block)) {
    const Error error = last_os_error();
    GlobalFree(block);
    return std::unexpected(error);
  }
  return {};
}

Result<void> copy_image_to_clipboard(HWND window, const Image& image) {
  auto block = dib_block(image);
  if (!block) return std::unexpected(block.error());
  return write_clipboard(window, CF_DIB, *block);
}

Result<void> copy_text_to_clipboard(HWND window, std::string_view text) {
  return write_clipboard(window, CF_UNICODETEXT, unicode_text_block(text));
}

Result<void> copy_file_to_clipboard(HWND window, const std::filesystem::path& path) {
  const std::wstring& units = path.native();
  const std::u16string_view path_units(reinterpret_cast<const char16_t*>(units.data()),
                                       units.size());
  return write_clipboard(window, CF_HDROP, file_drop_block(path_units));
}

std::optional<std::string> clipboard_text(HWND window) {
  if (!open_clipboard(window)) return std::nullopt;
  std::optional<std::string> text;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* units = static_cast<const wchar_t*>(GlobalLock(data))) {
      text = text_of_units(units, GlobalSize(data) / sizeof(wchar_t));
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

}  // namespace tessivo::win
