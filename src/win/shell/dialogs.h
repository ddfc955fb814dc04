#pragma once
// The folder dialog and the save dialog. Both run their own modal loop; cancelling and
// every failure give no result.

#include <windows.h>

#include <filesystem>
#include <optional>
#include <string_view>

namespace tessivo::win {

// A folder of the file system, the dialog starting in `start` when that names one.
std::optional<std::filesystem::path> pick_folder(HWND owner, std::string_view start);

// Windows' own "Save As" for one kind of file (`extension` without the point, appended when
// the user types none), suggesting `name` (its first 1023 units) in `folder`.
std::optional<std::filesystem::path> save_file_dialog(HWND owner,
                                                      const std::filesystem::path& folder,
                                                      std::string_view name,
                                                      std::string_view extension);

}  // namespace tessivo::win
