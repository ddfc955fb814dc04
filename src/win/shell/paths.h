#pragma once
// The program's folders on this system, and the clean-up of its temporary folder. Paths
// stay UTF-16 from the environment or the shell to the file call.

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "shell/paths.h"

namespace tessivo::win {

// The process's environment variables and the system's temporary directory.
PathEnvironment system_path_environment();

// Paths and their UTF-16 units, either way unit for unit.
std::filesystem::path to_path(std::u16string_view units);
std::u16string units_of(std::wstring_view units);

std::filesystem::path build_settings_path();
std::filesystem::path browser_data_dir();
std::filesystem::path updates_dir();
// The privacy model's folder, made absolute at the first call and the same ever after: the
// "." of an unset LOCALAPPDATA must not follow later changes of the current directory.
std::filesystem::path models_dir();
// The models folder of that environment, absolute against the current directory.
std::filesystem::path absolute_models_dir(const PathEnvironment& env);
// The system temporary directory joined with "Tessivo".
std::filesystem::path temp_folder();
std::filesystem::path recordings_dir();
// The Screenshots known folder (created when missing), else Pictures, else ".".
std::filesystem::path known_folder_path();

// Deletes the files of the temporary folder's top level whose last write is at least
// `min_age_seconds` ago (never one dated in the future). Subfolders stay; nothing is
// reported.
void clean_temp_folder(std::uint64_t min_age_seconds);

// Deletes one file, a read-only one too. A link is deleted itself, never its target.
bool delete_file_entry(const std::filesystem::path& path);

// Deletes a folder with everything in it, as far as it can; a failure is silent. Links to
// folders (junctions, symbolic links) inside are removed themselves, never entered.
void delete_folder_tree(const std::filesystem::path& folder);

}  // namespace tessivo::win
