#pragma once
// The settings window, as the rest of the program reaches it. UI thread only.

#include <windows.h>

#include <nlohmann/json.hpp>
#include <string_view>

#include "base/error.h"

namespace tessivo::win {

// The settings window's own messages (the main window's list gives these numbers other
// meanings).
inline constexpr UINT kSettingsPickFolder = WM_APP + 1;  // shows the folder dialog
inline constexpr UINT_PTR kSettingsCloseTimer = 1;       // the page did not answer "close"

void settings_open();
void settings_close();
LRESULT CALLBACK settings_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// One object to the page; dropped while the page is not set up.
void settings_post(const nlohmann::json& message);
// The page could not be set up: the balloon; the empty window stays.
void settings_failed(const Error& error);

// After a reload of the file or an apply that changed the language.
void push_settings();
void push_file_problem(std::string_view text);
// The update status object (update_status_json).
void push_updates(const nlohmann::json& status);
// The models status object (models_status_json).
void push_models(const nlohmann::json& status);
// A Google sign-in check answered.
void push_account(bool signed_in);

// The open settings window, else null.
HWND settings_window();
// The window's record is held further up the stack.
bool settings_window_borrowed();

// What shows a folder of the page's "openFolder" in Explorer (as a folder, by the "Folder"
// class, never by its name's association). Tests put a recorder in its place; the previous one
// is handed back.
using SettingsFolderOpener = Result<void> (*)(const wchar_t* folder);
SettingsFolderOpener set_settings_folder_opener(SettingsFolderOpener opener);

}  // namespace tessivo::win
