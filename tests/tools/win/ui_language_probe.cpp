// Writes the first Windows user language and the guessed UI language, as start-up makes
// the guess (inside a single-threaded COM apartment), to the file named by its argument
// (through a temporary file and a rename):
//   ui_language_probe <output file>      writes "<tag or -> <language code>\n"
#include <windows.h>

#include <string>

#include "text/text.h"
#include "tool_output.h"
#include "win/shell/ui_language.h"

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return 2;
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  const auto tag = tessivo::win::first_user_language();
  const tessivo::Language language = tessivo::win::guess_ui_language();
  const std::string line =
      (tag ? *tag : "-") + " " + std::string(tessivo::LANGUAGES[language].code) + "\n";
  return tessivo::test::write_by_rename(argv[1], line);
}
