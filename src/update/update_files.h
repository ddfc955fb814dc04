#pragma once
// The file operations of the updater, so that the platform can give them its own sharing and
// replacing rules and tests can make them fail. Paths stay native.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tessivo {

class OutputFile {
 public:
  virtual ~OutputFile() = default;  // closes the file
  // Writes the whole chunk; false when a write fails or accepts no byte.
  virtual bool write(std::span<const std::uint8_t> bytes) = 0;
};

class UpdateFiles {
 public:
  virtual ~UpdateFiles() = default;
  // The folder and its missing parents; true when it exists afterwards.
  virtual bool create_directories(const std::filesystem::path& dir) = 0;
  // The length of a regular file, none when it cannot be read.
  virtual std::optional<std::uint64_t> file_size(const std::filesystem::path& file) = 0;
  // Hands the whole file to `chunk` piece by piece; false when it cannot be read to its end.
  virtual bool read(const std::filesystem::path& file,
                    const std::function<void(std::span<const std::uint8_t>)>& chunk) = 0;
  // Created, or truncated when it exists; others may read, write and delete it meanwhile.
  virtual std::unique_ptr<OutputFile> create(const std::filesystem::path& file) = 0;
  // Renames `from` to `to`, replacing `to`.
  virtual bool replace(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
  // Deletes a file (not a folder); failures are the caller's to ignore.
  virtual bool remove_file(const std::filesystem::path& file) = 0;
  // The entries of a folder; empty when it cannot be listed.
  virtual std::vector<std::filesystem::path> entries(const std::filesystem::path& dir) = 0;
  // Appends the text, creating the file when missing; best effort.
  virtual void append(const std::filesystem::path& file, std::string_view text) = 0;
};

// The operations through the standard library (the host's, and the base of the Windows one).
class StdUpdateFiles : public UpdateFiles {
 public:
  bool create_directories(const std::filesystem::path& dir) override;
  std::optional<std::uint64_t> file_size(const std::filesystem::path& file) override;
  bool read(const std::filesystem::path& file,
            const std::function<void(std::span<const std::uint8_t>)>& chunk) override;
  std::unique_ptr<OutputFile> create(const std::filesystem::path& file) override;
  bool replace(const std::filesystem::path& from, const std::filesystem::path& to) override;
  bool remove_file(const std::filesystem::path& file) override;
  std::vector<std::filesystem::path> entries(const std::filesystem::path& dir) override;
  void append(const std::filesystem::path& file, std::string_view text) override;
};

// A path as UTF-8 text for the log and the notices (broken UTF-16 becomes U+FFFD).
std::string path_text(const std::filesystem::path& path);

}  // namespace tessivo
