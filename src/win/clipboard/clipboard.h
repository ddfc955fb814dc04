#pragma once
// The Windows clipboard: a screenshot as an image, recognised text, a saved recording as a
// file, and text read back for pasting. Each write opens the clipboard for the caller's window
// (which becomes its owner), replaces its whole content with one format and closes it. Called
// on the UI thread; waiting for a clipboard held by another program blocks it ~100 ms at most.

#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/error.h"
#include "image/image.h"

namespace tessivo::win {

// How often opening is tried, and the pause after each failed try (the last one included).
inline constexpr int clipboard_open_attempts = 10;
inline constexpr DWORD clipboard_retry_ms = 10;

// The image as CF_DIB (bottom-up rows, the fourth byte copied as it is). An empty image is an
// error.
Result<void> copy_image_to_clipboard(HWND window, const Image& image);

// UTF-8 text as CF_UNICODETEXT, line feeds as CR LF.
Result<void> copy_text_to_clipboard(HWND window, std::string_view text);

// One file as CF_HDROP, to be pasted into Explorer or a chat program as the file itself.
Result<void> copy_file_to_clipboard(HWND window, const std::filesystem::path& path);

// The CF_UNICODETEXT content as UTF-8 (up to its first NUL, U+FFFD for broken units), or none
// when the clipboard cannot be opened or holds no text. Line ends come back as they are.
std::optional<std::string> clipboard_text(HWND window);

// OpenClipboard(window), tried up to clipboard_open_attempts times with a pause of
// clipboard_retry_ms after each failure; true at the first success.
bool open_clipboard(HWND window);

// Copies `bytes` into a new movable global block and hands it to the open clipboard under
// `format`; the clipboard owns the block from then on. Frees the block and returns the Windows
// error when that fails.
Result<void> set_clipboard_data(UINT format, std::span<const uint8_t> bytes);

}  // namespace tessivo::win
