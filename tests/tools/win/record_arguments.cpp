// A stand-in for a browser. Two forms:
//   record_arguments <output file> <arguments...>
//     writes the arguments after the first one, one a line in UTF-8, to the output file
//     (through a temporary file and a rename, so that a test never reads half of it);
//   record_arguments --append <log file> <arguments...>
//     appends one line, the arguments joined by tabs, to the file TESSIVO_BROWSER_LOG
//     names, or else to the log file. The Wine tiers' prefix opens every http and https
//     address this way, so a test that reaches the default browser records the address
//     instead of starting a real browser.
#include <windows.h>

#include <string>

#include "tool_output.h"
#include "win/base/text.h"

namespace {

// Several openers may append at once: the file is opened without sharing, tried again while
// another holds it, and written in one call.
int append_line(std::wstring target, const std::string& line) {
  wchar_t chosen[4096];
  const DWORD length = GetEnvironmentVariableW(L"TESSIVO_BROWSER_LOG", chosen, 4096);
  if (length > 0 && length < 4096) target.assign(chosen, length);
  for (int attempt = 0; attempt < 200; ++attempt) {
    const HANDLE file = CreateFileW(target.c_str(), FILE_APPEND_DATA, 0, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      if (GetLastError() != ERROR_SHARING_VIOLATION) return 3;
      Sleep(10);
      continue;
    }
    DWORD written = 0;
    const BOOL ok =
        WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    CloseHandle(file);
    return ok && written == line.size() ? 0 : 4;
  }
  return 5;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc >= 3 && std::wstring(argv[1]) == L"--append") {
    std::string line;
    for (int i = 3; i < argc; ++i) line += (i > 3 ? "\t" : "") + tessivo::win::narrow(argv[i]);
    return append_line(argv[2], line + "\n");
  }
  if (argc < 2) return 2;
  std::string text;
  for (int i = 2; i < argc; ++i) text += tessivo::win::narrow(argv[i]) + "\n";
  return tessivo::test::write_by_rename(argv[1], text);
}
