#include "win/base/files.h"

#include <algorithm>
#include <atomic>
#include <string>
#include <utility>
#include <vector>

#include "win/base/error.h"
#include "win/base/handles.h"

namespace tessivo::win {
namespace fs = std::filesystem;

namespace {

bool is_folder(const fs::path& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool name_taken(DWORD error) { return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS; }

UniqueFile open_new(const fs::path& file) {
  return UniqueFile(CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
}

// Writes and closes; the close can report a failed flush too.
Result<void> write_and_close(UniqueFile file, FileBytes bytes) {
  if (auto written = write_all(file.get(), bytes); !written) return written;
  if (!CloseHandle(file.release())) return std::unexpected(last_os_error());
  return {};
}

// A file that this process made and deletes again unless told to keep it; it outlives the
// handle written through it, so the handle is closed before the deletion.
class TemporaryFile {
 public:
  explicit TemporaryFile(fs::path path) : path_(std::move(path)) {}
  ~TemporaryFile() {
    if (!path_.empty()) DeleteFileW(path_.c_str());
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  const fs::path& path() const { return path_; }
  void keep() { path_.clear(); }

 private:
  fs::path path_;
};

// "name.ext.<process>-<n>.tmp" beside the file, created new; its own name even when another
// save of this or another process runs at the same moment.
Result<std::pair<fs::path, UniqueFile>> create_temporary_beside(const fs::path& file) {
  static std::atomic<unsigned> counter{0};
  const std::wstring stem =
      file.filename().native() + L"." + std::to_wstring(GetCurrentProcessId());
  DWORD error = ERROR_FILE_EXISTS;
  for (int attempt = 0; attempt < 100 && name_taken(error); ++attempt) {
    fs::path candidate = file.parent_path() / (stem + L"-" + std::to_wstring(counter++) + L".tmp");
    UniqueFile handle = open_new(candidate);
    if (handle) return std::pair{std::move(candidate), std::move(handle)};
    error = GetLastError();
  }
  return std::unexpected(os_error(error));
}

}  // namespace

Result<void> write_all(HANDLE file, FileBytes bytes) {
  while (!bytes.empty()) {
    const auto chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1 << 20));
    DWORD written = 0;
    if (!WriteFile(file, bytes.data(), chunk, &written, nullptr)) {
      return std::unexpected(last_os_error());
    }
    if (written == 0) return std::unexpected(os_error(ERROR_WRITE_FAULT));
    bytes = bytes.subspan(written);
  }
  return {};
}

Result<void> write_file(const fs::path& file, FileBytes bytes) {
  UniqueFile handle(CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!handle) return std::unexpected(last_os_error());
  return write_and_close(std::move(handle), bytes);
}

Result<bool> create_new(const fs::path& file, FileBytes bytes) {
  UniqueFile handle = open_new(file);
  if (!handle) {
    const DWORD error = GetLastError();
    if (name_taken(error)) return false;
    return std::unexpected(os_error(error));
  }
  TemporaryFile made(file);  // ours until every byte is written
  if (auto written = write_and_close(std::move(handle), bytes); !written) {
    return std::unexpected(written.error());
  }
  made.keep();
  return true;
}

Result<void> create_folders(const fs::path& folder) {
  if (folder.empty() || is_folder(folder)) return {};
  if (CreateDirectoryW(folder.c_str(), nullptr)) return {};
  DWORD error = GetLastError();
  const fs::path parent = folder.parent_path();
  if (error == ERROR_PATH_NOT_FOUND && !parent.empty() && parent != folder) {
    if (auto made = create_folders(parent); !made) return made;
    if (CreateDirectoryW(folder.c_str(), nullptr)) return {};
    error = GetLastError();
  }
  // Made meanwhile by someone else, or a file of that name.
  if (error == ERROR_ALREADY_EXISTS && is_folder(folder)) return {};
  return std::unexpected(os_error(error));
}

Result<void> move_over(const fs::path& from, const fs::path& to) {
  if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return std::unexpected(last_os_error());
  }
  return {};
}

Result<void> move_to_new(const fs::path& from, const fs::path& to) {
  if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH)) return {};
  if (name_taken(GetLastError())) return std::unexpected(last_os_error());
  if (!CopyFileW(from.c_str(), to.c_str(), TRUE)) return std::unexpected(last_os_error());
  return {};
}

Result<void> move_replacing(const fs::path& from, const fs::path& to) {
  if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return {};
  }
  auto made = create_temporary_beside(to);
  if (!made) return std::unexpected(made.error());
  TemporaryFile temporary(std::move(made->first));
  made->second.reset();
  if (!CopyFileW(from.c_str(), temporary.path().c_str(), FALSE)) {
    return std::unexpected(last_os_error());
  }
  if (auto moved = move_over(temporary.path(), to); !moved) return moved;
  temporary.keep();
  return {};
}

std::optional<std::uint64_t> file_length(const fs::path& file) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(file.c_str(), GetFileExInfoStandard, &data) ||
      (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return std::nullopt;
  }
  return (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

Result<void> read_pieces(const fs::path& file, std::size_t piece_size,
                         const std::function<void(FileBytes)>& piece) {
  UniqueFile in(CreateFileW(file.c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!in) return std::unexpected(last_os_error());
  std::vector<std::uint8_t> buffer(std::clamp<std::size_t>(piece_size, 1, 1 << 30));
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(in.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr)) {
      return std::unexpected(last_os_error());
    }
    if (got == 0) return {};
    piece(FileBytes(buffer.data(), got));
  }
}

Result<UniqueFile> open_for_append(const fs::path& file) {
  UniqueFile out(CreateFileW(file.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_DELETE,
                             nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!out) return std::unexpected(last_os_error());
  return out;
}

Result<void> remove_empty_folder(const fs::path& folder) {
  if (!RemoveDirectoryW(folder.c_str())) return std::unexpected(last_os_error());
  return {};
}

Result<void> replace_file(const fs::path& file, FileBytes bytes) {
  auto made = create_temporary_beside(file);
  if (!made) return std::unexpected(made.error());
  TemporaryFile temporary(std::move(made->first));
  UniqueFile handle = std::move(made->second);  // closed before the temporary file goes
  if (auto written = write_all(handle.get(), bytes); !written) return written;
  if (!FlushFileBuffers(handle.get())) return std::unexpected(last_os_error());
  if (!CloseHandle(handle.release())) return std::unexpected(last_os_error());
  if (auto moved = move_over(temporary.path(), file); !moved) return moved;
  temporary.keep();
  return {};
}

}  // namespace tessivo::win
