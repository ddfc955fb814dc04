#pragma once
// Where the program keeps its files, decided in one place. Paths are UTF-16 units, taken
// over unit for unit from the environment, and joined with "\".

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tessivo {

// What the folder rules read of the system; tests give their own.
struct PathEnvironment {
  // An environment variable's value; none when it is not set at all (set but empty is "").
  std::function<std::optional<std::u16string>(std::u16string_view name)> variable;
  // The system's temporary directory.
  std::function<std::u16string()> temp_directory;
};

enum class KnownFolder { Screenshots, Pictures };
// A known folder's path, or none when the lookup fails.
using KnownFolderLookup = std::function<std::optional<std::u16string>(KnownFolder)>;

// One separator between the two, none added when `base` is empty or already ends with one.
std::u16string join_path(std::u16string_view base, std::u16string_view component);

// APPDATA (or "." when unset) \ Tessivo \ settings.toml
std::u16string build_settings_path(const PathEnvironment& env);
// LOCALAPPDATA (or ".") \ Tessivo \ browser
std::u16string browser_data_dir(const PathEnvironment& env);
// LOCALAPPDATA (or ".") \ Tessivo \ models
std::u16string models_dir(const PathEnvironment& env);
// LOCALAPPDATA (or ".") \ Tessivo \ updates
std::u16string updates_dir(const PathEnvironment& env);
// temporary directory \ Tessivo
std::u16string temp_folder(const PathEnvironment& env);
// temporary directory \ Tessivo \ recordings
std::u16string recordings_dir(const PathEnvironment& env);

// The Screenshots folder, else Pictures, else ".".
std::u16string known_folder_path(const KnownFolderLookup& lookup);

// Whether a temporary file written at `last_write` is at least `min_age_seconds` old at
// `now` (both in 100-ns units, as file times). A time in the future is never old enough.
bool old_enough(std::uint64_t now, std::uint64_t last_write, std::uint64_t min_age_seconds);

}  // namespace tessivo
