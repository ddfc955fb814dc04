#pragma once
// Which folder texts a page may have opened: only a full path of a folder on a drive or a
// network share, never a relative path, an address, a device or the "\\?\" and "\\.\" forms,
// whose meaning the shell decides.

#include <string_view>

namespace tessivo {

// A drive path (a letter, ":" and "\") or a share "\\server\share" with anything after a
// further "\"; the server neither "?" nor "." and neither part empty or holding "/". A NUL
// unit anywhere makes it none of them.
bool is_full_folder_path(std::u16string_view path);

}  // namespace tessivo
