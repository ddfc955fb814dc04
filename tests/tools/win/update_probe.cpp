// A stand-in for the updater's tests.
//   update_probe.exe --installed   exit code 1 when this copy counts as installed, else 0
//   update_probe.exe <anything>    as an installer: writes its command line (UTF-8) to the
//                                  file named by TESSIVO_PROBE_OUT and exits with 0
#include <windows.h>

#include <cwchar>
#include <string>

#include "win/base/text.h"
#include "win/update/update.h"

int wmain(int argc, wchar_t** argv) {
  if (argc == 2 && std::wcscmp(argv[1], L"--installed") == 0) {
    return tessivo::win::running_copy_is_installed() ? 1 : 0;
  }
  wchar_t out[32768] = L"";
  if (!GetEnvironmentVariableW(L"TESSIVO_PROBE_OUT", out, 32768)) return 2;
  const std::string line = tessivo::win::narrow(GetCommandLineW());
  HANDLE file = CreateFileW(out, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 3;
  DWORD written = 0;
  WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  CloseHandle(file);
  return 0;
}
