#pragma once
// How the small test programs hand their findings to a test: the whole text written to a
// temporary file, then renamed into place, so that a test polling the file never reads half.

#include <windows.h>

#include <string>
#include <string_view>

namespace tessivo::test {

// 0 once `text` is in `target`; 3 when the temporary file cannot be made, 4 when the rename
// fails (a tool's exit code).
inline int write_by_rename(const std::wstring& target, std::string_view text) {
  const std::wstring temporary = target + L".tmp";
  const HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 3;
  DWORD written = 0;
  WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(file);
  return MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING) ? 0 : 4;
}

}  // namespace tessivo::test
