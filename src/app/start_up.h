#pragma once
// Start-up's decisions about the settings file: the very first file, reading and parsing it
// with the defaults in force on any mistake, the hand-over of the language the installer
// left, and the installer's value itself. The platform gives the files.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/settings_files.h"
#include "settings/settings.h"
#include "text/text.h"

namespace tessivo {

// The installer's "Language" value (the UTF-16 units it read, up to the first NUL) matched
// exactly against the codes of the language table.
std::optional<Language> installer_language_of(std::u16string_view units);

struct StartupSettings {
  Settings settings;
  std::optional<std::string> error;  // shown as a balloon once the icon is there
  // The file exists but could not be read or parsed: it is not written over.
  std::optional<std::string> file_mistake;
  bool file_sets_no_language = false;
  std::optional<FileTime> mtime;
};

struct StartupInputs {
  std::filesystem::path path;
  bool file_was_missing = false;  // its metadata said "no such file" when start-up began
  Language guessed_language = 0;
  std::optional<Language> installer_language;
  std::function<bool()> autostart_in_registry;
};

// Writes the first file when none exists, then reads, parses and hands the installer's
// language over; sets current_language as it goes, last to the language in force.
// A file that exists is never written unless the hand-over changed it, and then only
// through its temporary sibling; one that cannot be read or parsed keeps the defaults in
// force and stays as it is.
StartupSettings settings_at_start(SettingsFiles& files, const StartupInputs& inputs);

}  // namespace tessivo
