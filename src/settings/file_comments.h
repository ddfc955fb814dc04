#pragma once
// The English comment blocks of the settings file, one above each key, in the order they
// stand in the file. Each block is translated whole; every line of it begins with "#".

#include <array>
#include <cstddef>
#include <string_view>

namespace tessivo {

inline constexpr std::size_t kFileCommentBlocks = 18;

// Block 0 heads the file; 1..8 stand above hotkey, language, autostart, autoupdate,
// privacy_filter, listening_sound, colors and width; 9..12 above the keys of [save];
// 13 above [panels], 14..16 above its keys; 17 above the buttons.
extern const std::array<std::string_view, kFileCommentBlocks> FILE_COMMENTS;

}  // namespace tessivo
