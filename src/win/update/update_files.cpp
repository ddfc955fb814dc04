#include "win/update/update_files.h"

#include <windows.h>

#include <vector>

#include "win/base/files.h"
#include "win/base/handles.h"

namespace tessivo::win {
namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

class WinOutputFile : public OutputFile {
 public:
  explicit WinOutputFile(UniqueFile file) : file_(std::move(file)) {}
  bool write(std::span<const std::uint8_t> bytes) override {
    return write_all(file_.get(), bytes).has_value();
  }

 private:
  UniqueFile file_;
};

}  // namespace

std::optional<std::uint64_t> WinUpdateFiles::file_size(const std::filesystem::path& file) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(file.c_str(), GetFileExInfoStandard, &data) ||
      (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return std::nullopt;
  }
  return (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

bool WinUpdateFiles::read(const std::filesystem::path& file,
                          const std::function<void(std::span<const std::uint8_t>)>& chunk) {
  UniqueFile in(CreateFileW(file.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                            FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!in) return false;
  std::vector<std::uint8_t> buffer(65536);
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(in.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr)) {
      return false;
    }
    if (got == 0) return true;
    chunk({buffer.data(), got});
  }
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
