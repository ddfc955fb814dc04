#include "win/shell/paths.h"

// clang-format off
#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>
// clang-format on

#include <string>
#include <vector>

#include "shell/wide_text.h"
#include "win/base/handles.h"

namespace tessivo::win {
namespace {

// FileDispositionInfoEx and its record, which MinGW declares only for newer targets.
constexpr auto kFileDispositionInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(21);
struct DispositionInfoEx {
  DWORD flags;
};
constexpr DWORD kDispositionDelete = 0x1, kDispositionPosix = 0x2,
                kDispositionIgnoreReadOnly = 0x10;

std::optional<std::u16string> environment_variable(std::u16string_view name) {
  const std::wstring key(name.begin(), name.end());
  std::wstring value(256, L'\0');
  for (;;) {
    SetLastError(ERROR_SUCCESS);
    const DWORD n =
        GetEnvironmentVariableW(key.c_str(), value.data(), static_cast<DWORD>(value.size()));
    if (n == 0) {
      if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
      return std::u16string();  // set but empty
    }
    if (n < value.size()) return units_of(std::wstring_view(value.data(), n));
    value.resize(n);  // n is the size needed, the NUL included
  }
}

std::u16string system_temp_directory() {
  using GetTempPath2 = DWORD(WINAPI*)(DWORD, LPWSTR);
  static const auto get_temp_path2 = reinterpret_cast<GetTempPath2>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetTempPath2W")));
  wchar_t buffer[MAX_PATH + 1];
  const DWORD n =
      get_temp_path2 ? get_temp_path2(MAX_PATH + 1, buffer) : GetTempPathW(MAX_PATH + 1, buffer);
  if (n == 0 || n > MAX_PATH + 1) return {};
  return units_of(std::wstring_view(buffer, n));
}

std::optional<std::u16string> known_folder(KnownFolder which) {
  const KNOWNFOLDERID& id =
      which == KnownFolder::Screenshots ? FOLDERID_Screenshots : FOLDERID_Pictures;
  wchar_t* path = nullptr;
  const HRESULT hr = SHGetKnownFolderPath(id, KF_FLAG_CREATE, nullptr, &path);
  std::optional<std::u16string> result;
  if (SUCCEEDED(hr) && path) {
    result = replace_unpaired_surrogates(units_of(path));
  }
  CoTaskMemFree(path);
  return result;
}

struct Entry {
  std::wstring name;
  DWORD attributes;
  FILETIME last_write;
};

// One level of a folder, without "." and "..". Empty when it cannot be listed.
std::vector<Entry> list_folder(const std::filesystem::path& folder) {
  std::vector<Entry> entries;
  const std::wstring pattern = (folder / L"*").native();
  WIN32_FIND_DATAW data;
  const HANDLE find =
      FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, 0);
  if (find == INVALID_HANDLE_VALUE) return entries;
  do {
    const std::wstring_view name = data.cFileName;
    if (name == L"." || name == L"..") continue;
    entries.push_back({std::wstring(name), data.dwFileAttributes, data.ftLastWriteTime});
  } while (FindNextFileW(find, &data));
  FindClose(find);
  return entries;
}

std::uint64_t file_time_value(const FILETIME& t) {
  return (std::uint64_t{t.dwHighDateTime} << 32) | t.dwLowDateTime;
}

// The path the system opened for a handle, after every link it followed.
std::wstring final_path(HANDLE handle) {
  std::wstring path(512, L'\0');
  for (;;) {
    const DWORD n = GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()),
                                              FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (n == 0) return {};
    if (n < path.size()) {
      path.resize(n);
      return path;
    }
    path.resize(n + 1);
  }
}

bool same_path(std::wstring_view a, std::wstring_view b) {
  return !a.empty() && CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                                            static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// A folder as the system resolves it; the entries found in it are checked against it.
struct Folder {
  std::filesystem::path path;
  std::wstring resolved;
};

std::optional<Folder> open_folder(const std::filesystem::path& path) {
  const UniqueFile handle(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!handle) return std::nullopt;
  std::wstring resolved = final_path(handle.get());
  if (resolved.empty()) return std::nullopt;
  return Folder{path, std::move(resolved)};
}

// A handle for deleting one entry of `folder`: the entry itself, a link included, never
// what a link points to. The system is asked not to follow links, and the handle is kept
// only when it names the entry (Wine follows Unix links whatever the flags say).
UniqueFile open_entry_itself(const Folder& folder, std::wstring_view name, bool is_folder,
                             DWORD access = DELETE | FILE_READ_ATTRIBUTES) {
  const std::filesystem::path path = folder.path / name;
  DWORD flags = FILE_FLAG_OPEN_REPARSE_POINT;
  if (is_folder) flags |= FILE_FLAG_BACKUP_SEMANTICS;  // without it folders do not open
  UniqueFile handle(CreateFileW(path.c_str(), access,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, flags, nullptr));
  if (!handle) return {};
  std::wstring expected = folder.resolved;
  if (expected.back() != L'\\') expected.push_back(L'\\');
  expected.append(name);
  if (!same_path(final_path(handle.get()), expected)) return {};
  return handle;
}

// Deletes what the handle names when it closes. A read-only file is deleted with POSIX
// semantics ignoring the attribute; a folder only when it is empty (a link to a folder is).
bool mark_deleted(HANDLE handle) {
  FILE_DISPOSITION_INFO plain{TRUE};
  if (SetFileInformationByHandle(handle, FileDispositionInfo, &plain, sizeof plain)) return true;
  if (GetLastError() != ERROR_ACCESS_DENIED) return false;
  DispositionInfoEx info{kDispositionDelete | kDispositionPosix | kDispositionIgnoreReadOnly};
  return SetFileInformationByHandle(handle, kFileDispositionInfoEx, &info, sizeof info);
}

bool delete_file_in(const Folder& folder, std::wstring_view name) {
  const UniqueFile file = open_entry_itself(folder, name, false);
  return file && mark_deleted(file.get());
}

void delete_entry_tree(const Folder& folder, const Entry& entry);

void delete_contents(const Folder& folder) {
  for (const Entry& entry : list_folder(folder.path)) delete_entry_tree(folder, entry);
}

void delete_entry_tree(const Folder& folder, const Entry& entry) {
  if (!(entry.attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    delete_file_in(folder, entry.name);
    return;
  }
  // A junction or a folder link is removed itself and never entered. A folder is emptied
  // through a handle that does not ask for deletion, since that would keep others from
  // listing it.
  if (!(entry.attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    const UniqueFile inside = open_entry_itself(folder, entry.name, true, FILE_READ_ATTRIBUTES);
    if (!inside) return;
    delete_contents(Folder{folder.path / entry.name, final_path(inside.get())});
  }
  const UniqueFile handle = open_entry_itself(folder, entry.name, true);
  if (handle) mark_deleted(handle.get());
}

}  // namespace

PathEnvironment system_path_environment() { return {environment_variable, system_temp_directory}; }

std::u16string units_of(std::wstring_view w) { return std::u16string(w.begin(), w.end()); }

std::filesystem::path to_path(std::u16string_view units) {
  return std::filesystem::path(std::wstring(units.begin(), units.end()));
}

std::filesystem::path build_settings_path() {
  return to_path(tessivo::build_settings_path(system_path_environment()));
}

std::filesystem::path browser_data_dir() {
  return to_path(tessivo::browser_data_dir(system_path_environment()));
}

std::filesystem::path updates_dir() {
  return to_path(tessivo::updates_dir(system_path_environment()));
}

std::filesystem::path absolute_models_dir(const PathEnvironment& env) {
  const std::filesystem::path dir = to_path(tessivo::models_dir(env));
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(dir, error);
  return error ? dir : absolute.lexically_normal();
}

std::filesystem::path models_dir() {
  static const std::filesystem::path dir = absolute_models_dir(system_path_environment());
  return dir;
}

std::filesystem::path temp_folder() {
  return to_path(tessivo::temp_folder(system_path_environment()));
}

std::filesystem::path recordings_dir() {
  return to_path(tessivo::recordings_dir(system_path_environment()));
}

std::filesystem::path known_folder_path() {
  return to_path(tessivo::known_folder_path(known_folder));
}

void clean_temp_folder(std::uint64_t min_age_seconds) {
  const auto folder = open_folder(temp_folder());
  if (!folder) return;
  FILETIME now_time;
  GetSystemTimeAsFileTime(&now_time);
  const std::uint64_t now = file_time_value(now_time);
  for (const Entry& entry : list_folder(folder->path)) {
    if (!old_enough(now, file_time_value(entry.last_write), min_age_seconds)) continue;
    // Only files go; subfolders such as "recordings" stay.
    if (!(entry.attributes & FILE_ATTRIBUTE_DIRECTORY)) delete_file_in(*folder, entry.name);
  }
}

bool delete_file_entry(const std::filesystem::path& path) {
  const auto folder = open_folder(path.parent_path().empty() ? L"." : path.parent_path());
  return folder && delete_file_in(*folder, path.filename().native());
}

void delete_folder_tree(const std::filesystem::path& folder) {
  const DWORD attributes = GetFileAttributesW(folder.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return;
  const auto parent = open_folder(folder.parent_path().empty() ? L"." : folder.parent_path());
  if (!parent) return;
  delete_entry_tree(*parent, Entry{folder.filename().native(), attributes, {}});
}

}  // namespace tessivo::win
