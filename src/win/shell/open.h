#pragma once
// Opening files, folders and addresses with the programs Windows associates with them.
// Each returns nothing or an error whose text is ready to show.

// clang-format off
#include <windows.h>
#include <shlobj.h>
// clang-format on

#include <filesystem>
#include <string_view>

#include "base/error.h"

namespace tessivo::win {

// A file or an address, by association.
Result<void> shell_open(std::string_view target);

// A page's address in the default browser: only a plain http or https address (see
// is_plain_web_address), through the command of the https association with the address as
// one argument; anything else opens nothing.
Result<void> open_web_address(std::string_view address);

// Writes the page into the temporary folder and opens its file address with the browser
// that opens https addresses, else the file itself.
Result<void> open_in_default_browser(std::string_view html);

// Explorer with the file's folder open and the file selected.
Result<void> open_folder_and_select(const std::filesystem::path& path);

// The file in the program associated with its extension, else in Notepad.
Result<void> open_in_notepad(const std::filesystem::path& path);

// What opens a folder with an item selected: SHOpenFolderAndSelectItems. Tests put a
// recorder in its place; the previous one is handed back.
using FolderOpener = HRESULT (*)(PCIDLIST_ABSOLUTE item);
FolderOpener set_folder_opener(FolderOpener opener);

}  // namespace tessivo::win
