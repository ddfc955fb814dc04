// A stand-in for a browser: writes the arguments after the first one, one a line in UTF-8,
// to the file named by the first argument (through a temporary file and a rename, so that
// a test never reads half of it).
//   record_arguments <output file> <arguments...>
#include <windows.h>

#include <string>

#include "win/base/text.h"

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return 2;
  std::string text;
  for (int i = 2; i < argc; ++i) text += tessivo::win::narrow(argv[i]) + "\n";
  const std::wstring target = argv[1];
  const std::wstring temporary = target + L".tmp";
  const HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 3;
  DWORD written = 0;
  WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(file);
  return MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING) ? 0 : 4;
}
