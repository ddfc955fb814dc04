// The entry point of tessivo.exe.
#include <windows.h>

#include "win/app/program.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) { return tessivo::win::program_main(); }
