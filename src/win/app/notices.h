#pragma once
// How every part tells the user of events and failures: balloons at the notification-area
// icon, each also written to the error stream, and the one message box of a fatal error.
// UI thread only.

#include <filesystem>
#include <optional>
#include <string_view>

namespace tessivo::win {

// A line of text and a line feed on the error stream; nothing when the process has none.
void print_error_line(std::string_view text);

// One balloon; nothing when no icon is in the notification area.
void show_tray_balloon(std::string_view title, std::string_view text, bool is_error);

// Titles and texts are translated by the caller.
void notify_error(std::string_view title, std::string_view text);
void notify_info(std::string_view title, std::string_view text);
// Also remember the file, so that a click on the balloon shows it in its folder.
void notify_screenshot_saved(const std::filesystem::path& path, bool copied);
void notify_recording_saved(const std::filesystem::path& path, bool copied);

// The file the last notice reported as saved; every notice replaces it.
void set_balloon_action(std::optional<std::filesystem::path> path);
// A copy; the path stays remembered.
std::optional<std::filesystem::path> balloon_click_path();

// Prints the text, then shows it in a message box and waits until the user closes it.
void show_fatal_error(std::string_view text);

}  // namespace tessivo::win
