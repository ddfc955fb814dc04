#pragma once
// A video file's compressed samples copied unchanged into a new file, with the sound of a
// "voice.pcm" file encoded beside them.

#include <filesystem>

#include "base/error.h"

namespace tessivo {

Result<void> remux_with_voice(const std::filesystem::path& video,
                              const std::filesystem::path& voice,
                              const std::filesystem::path& output);

}  // namespace tessivo
