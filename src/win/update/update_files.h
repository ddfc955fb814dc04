#pragma once
// The updater's files on Windows: the download and the log are opened so that others may
// read, write and delete them meanwhile, and renames replace the target.

#include "update/update_files.h"
#include "win/base/handles.h"

namespace tessivo::win {

// Writes through an open file handle, which it closes.
class WinOutputFile : public OutputFile {
 public:
  explicit WinOutputFile(UniqueFile file) : file_(std::move(file)) {}
  bool write(std::span<const std::uint8_t> bytes) override;

 private:
  UniqueFile file_;
};

class WinUpdateFiles : public StdUpdateFiles {
 public:
  std::optional<std::uint64_t> file_size(const std::filesystem::path& file) override;
  bool read(const std::filesystem::path& file,
            const std::function<void(std::span<const std::uint8_t>)>& chunk) override;
  std::unique_ptr<OutputFile> create(const std::filesystem::path& file) override;
  bool replace(const std::filesystem::path& from, const std::filesystem::path& to) override;
  bool remove_file(const std::filesystem::path& file) override;
  void append(const std::filesystem::path& file, std::string_view text) override;
};

}  // namespace tessivo::win
