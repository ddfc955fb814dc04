#pragma once
// Names for saved files at this moment and in this folder.

#include <filesystem>
#include <string>
#include <string_view>

#include "shell/file_names.h"

namespace tessivo::win {

// The computer's local time now (GetLocalTime).
LocalTime local_time_now();

// The template expanded with the computer's local time, read once.
std::string expand_name_template(std::string_view name_template);

// The folder joined with "stem.ext", or "stem (2).ext" and so on: the first whose metadata
// cannot be read. Nothing reserves the name.
std::filesystem::path unique_file_path(const std::filesystem::path& folder, std::string_view stem,
                                       std::string_view extension);

}  // namespace tessivo::win
