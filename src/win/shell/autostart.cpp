#include "win/shell/autostart.h"

#include <windows.h>

#include <string>

#include "win/base/error.h"
#include "win/base/handles.h"

namespace tessivo::win {
namespace {

constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr wchar_t kApprovedKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";
constexpr wchar_t kValue[] = L"Tessivo";

Result<std::wstring> program_path() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return std::unexpected(last_os_error());
    if (n < path.size()) {
      path.resize(n);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

void forget_start_up_mark() {
  UniqueKey key;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kApprovedKey, 0, KEY_SET_VALUE, key.put()) ==
      ERROR_SUCCESS) {
    RegDeleteValueW(key.get(), kValue);
  }
}

}  // namespace

bool autostart_in_registry() {
  if (RegGetValueW(HKEY_CURRENT_USER, kRunKey, kValue, RRF_RT_REG_SZ, nullptr, nullptr, nullptr) !=
      ERROR_SUCCESS) {
    return false;
  }
  BYTE mark[64] = {};
  DWORD size = sizeof mark;
  const LSTATUS s = RegGetValueW(HKEY_CURRENT_USER, kApprovedKey, kValue, RRF_RT_REG_BINARY,
                                 nullptr, mark, &size);
  return !(s == ERROR_SUCCESS && size >= 1 && (mark[0] & 1) != 0);
}

Result<void> set_autostart(bool on) {
  const auto path = program_path();
  if (!path) return std::unexpected(path.error());
  forget_start_up_mark();
  UniqueKey run;
  if (const LSTATUS s = RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0, KEY_SET_VALUE, run.put());
      s != ERROR_SUCCESS) {
    return std::unexpected(os_error(static_cast<DWORD>(s)));
  }
  LSTATUS status;
  if (on) {
    const std::wstring quoted = L"\"" + *path + L"\"";
    status =
        RegSetValueExW(run.get(), kValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(quoted.c_str()),
                       static_cast<DWORD>((quoted.size() + 1) * sizeof(wchar_t)));
  } else {
    status = RegDeleteValueW(run.get(), kValue);
    if (status == ERROR_FILE_NOT_FOUND) status = ERROR_SUCCESS;
  }
  if (status != ERROR_SUCCESS) return std::unexpected(os_error(static_cast<DWORD>(status)));
  return {};
}

}  // namespace tessivo::win
