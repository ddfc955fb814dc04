// Writes the first Windows user language and the guessed UI language, as start-up makes
// the guess (inside a single-threaded COM apartment), to the file named by its argument
// (through a temporary file and a rename):
//   ui_language_probe <output file>      writes "<tag or -> <language code>\n"
#include <windows.h>

#include <string>

#include "text/text.h"
#include "win/shell/ui_language.h"

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return 2;
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  const auto tag = tessivo::win::first_user_language();
  const tessivo::Language language = tessivo::win::guess_ui_language();
  const std::string line =
      (tag ? *tag : "-") + " " + std::string(tessivo::LANGUAGES[language].code) + "\n";
  const std::wstring target = argv[1];
  const std::wstring temporary = target + L".tmp";
  const HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 3;
  DWORD written = 0;
  WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  CloseHandle(file);
  return MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING) ? 0 : 4;
}
