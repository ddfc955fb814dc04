#include "win/update/update_files.h"

#include <windows.h>

#include <vector>

#include "win/base/files.h"
#include "win/base/handles.h"

namespace tessivo::win {
namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

}  // namespace

bool WinOutputFile::write(std::span<const std::uint8_t> bytes) {
  return write_all(file_.get(), bytes).has_value();
}

std::optional<std::uint64_t> WinUpdateFiles::file_size(const std::filesystem::path& file) {
  return file_length(file);
}

bool WinUpdateFiles::read(const std::filesystem::path& file,
                          const std::function<void(std::span<const std::uint8_t>)>& chunk) {
  return read_pieces(file, 65536, chunk).has_value();
}

std::unique_ptr<OutputFile> WinUpdateFiles::create(const std::filesystem::path& file) {
  UniqueFile out(CreateFileW(file.c_str(), GENERIC_WRITE, kShareAll, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!out) return nullptr;
  return std::make_unique<WinOutputFile>(std::move(out));
}

bool WinUpdateFiles::replace(const std::filesystem::path& from, const std::filesystem::path& to) {
  return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

bool WinUpdateFiles::remove_file(const std::filesystem::path& file) {
  return DeleteFileW(file.c_str()) != 0;
}

void WinUpdateFiles::append(const std::filesystem::path& file, std::string_view text) {
  UniqueFile out(CreateFileW(file.c_str(), FILE_APPEND_DATA, kShareAll, nullptr, OPEN_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr));
  if (out) (void)write_all(out.get(), file_bytes(text));
}

}  // namespace tessivo::win
