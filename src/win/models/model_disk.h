#pragma once
// The downloads' file operations on Windows, through the shared file calls: a ".part" file
// being appended to may be read and deleted by others meanwhile.

#include "models/model_fetch.h"

namespace tessivo::win {

class WinModelFiles : public ModelFiles {
 public:
  std::optional<std::uint64_t> file_size(const std::filesystem::path& file) override;
  bool create_folders(const std::filesystem::path& folder) override;
  bool read(const std::filesystem::path& file,
            const std::function<void(std::span<const std::uint8_t>)>& piece) override;
  bool write_file(const std::filesystem::path& file, std::span<const std::uint8_t> bytes) override;
  std::unique_ptr<OutputFile> open_append(const std::filesystem::path& file) override;
  bool move_over(const std::filesystem::path& from, const std::filesystem::path& to) override;
  bool remove_file(const std::filesystem::path& file) override;
  bool remove_folder(const std::filesystem::path& folder) override;
};

}  // namespace tessivo::win
