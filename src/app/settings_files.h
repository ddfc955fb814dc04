#pragma once
// The settings file on disk: what its metadata says, reading it as UTF-8 text, and writing
// a whole new text through the sibling "settings.toml.new" and a move, so that the user's
// file is never truncated in place. The platform gives the file operations.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "settings/settings.h"

namespace tessivo {

using FileTime = std::uint64_t;  // a last-write time as one 64-bit number

struct FileFacts {
  enum class State : std::uint8_t {
    present,
    missing,     // no such file, or no such folder on the way to it
    unreadable,  // there may be a file, but its metadata cannot be read
  };
  State state = State::missing;
  std::optional<FileTime> modified;  // only when present
};

class SettingsFiles {
 public:
  virtual ~SettingsFiles() = default;
  virtual FileFacts facts(const std::filesystem::path& file) = 0;
  // The whole file's bytes.
  virtual Result<std::string> read(const std::filesystem::path& file) = 0;
  // Created, or truncated when it exists.
  virtual Result<void> write(const std::filesystem::path& file, std::string_view bytes) = 0;
  // Created only when nothing of that name exists: false (and nothing written) when it does.
  virtual Result<bool> create_new(const std::filesystem::path& file, std::string_view bytes) = 0;
  // The folder and its missing ancestors.
  virtual Result<void> create_folders(const std::filesystem::path& folder) = 0;
  // Renames `from` to `to`, replacing `to`.
  virtual Result<void> move_over(const std::filesystem::path& from,
                                 const std::filesystem::path& to) = 0;
};

// "settings.toml" -> "settings.toml.new" in the same folder.
std::filesystem::path temporary_sibling(const std::filesystem::path& settings_file);

// The whole file as UTF-8 text; bytes that are not UTF-8 are an error.
Result<std::string> read_settings_text(SettingsFiles& files, const std::filesystem::path& file);

// The record's whole text written to the temporary sibling, then moved over the file.
Result<void> write_settings_file(SettingsFiles& files, const std::filesystem::path& file,
                                 const Settings& settings);

// "Couldn't write {path}: {error}." in current_language.
std::string write_error_text(const std::filesystem::path& file, const Error& error);

// True when the bytes are well-formed UTF-8.
bool is_utf8(std::string_view bytes);

}  // namespace tessivo
