#include "win/models/model_disk.h"

#include "win/base/files.h"
#include "win/shell/paths.h"
#include "win/update/update_files.h"

namespace tessivo::win {
namespace fs = std::filesystem;

std::optional<std::uint64_t> WinModelFiles::file_size(const fs::path& file) {
  return file_length(file);
}

bool WinModelFiles::create_folders(const fs::path& folder) {
  return win::create_folders(folder).has_value();
}

bool WinModelFiles::read(const fs::path& file,
                         const std::function<void(std::span<const std::uint8_t>)>& piece) {
  return read_pieces(file, kPartReadPiece, piece).has_value();
}

bool WinModelFiles::write_file(const fs::path& file, std::span<const std::uint8_t> bytes) {
  return win::write_file(file, bytes).has_value();
}

std::unique_ptr<OutputFile> WinModelFiles::open_append(const fs::path& file) {
  auto opened = open_for_append(file);
  if (!opened) return nullptr;
  return std::make_unique<WinOutputFile>(std::move(*opened));
}

bool WinModelFiles::move_over(const fs::path& from, const fs::path& to) {
  return win::move_over(from, to).has_value();
}

bool WinModelFiles::remove_file(const fs::path& file) { return delete_file_entry(file); }

bool WinModelFiles::remove_folder(const fs::path& folder) {
  return remove_empty_folder(folder).has_value();
}

}  // namespace tessivo::win
