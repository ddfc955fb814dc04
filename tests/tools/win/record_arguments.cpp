// A stand-in for a browser: writes the arguments after the first one, one a line in UTF-8,
// to the file named by the first argument (through a temporary file and a rename, so that
// a test never reads half of it).
//   record_arguments <output file> <arguments...>
#include <windows.h>

#include <string>

#include "tool_output.h"
#include "win/base/text.h"

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return 2;
  std::string text;
  for (int i = 2; i < argc; ++i) text += tessivo::win::narrow(argv[i]) + "\n";
  return tessivo::test::write_by_rename(argv[1], text);
}
