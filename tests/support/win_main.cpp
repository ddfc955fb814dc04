// Entry point of every Windows test executable.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <csignal>
#include <cstdint>
#include <cstdlib>

#include <gtest/gtest.h>

namespace {

// A crash ends a MinGW test program without a word from GoogleTest: say what and where.
LONG WINAPI report_crash(EXCEPTION_POINTERS* info) {
  const EXCEPTION_RECORD* record = info->ExceptionRecord;
  HMODULE module = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                         GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     static_cast<LPCWSTR>(record->ExceptionAddress), &module);
  const auto offset = reinterpret_cast<std::uintptr_t>(record->ExceptionAddress) -
                      reinterpret_cast<std::uintptr_t>(module);
  std::fprintf(stderr, "\ncrash: exception 0x%08lX at %p (module offset 0x%llx) in thread %lu\n",
               record->ExceptionCode, record->ExceptionAddress,
               static_cast<unsigned long long>(offset), GetCurrentThreadId());
  std::fflush(stderr);
  return EXCEPTION_CONTINUE_SEARCH;
}

void report_abort(int) {
  std::fputs("\ncrash: abort() was called\n", stderr);
  std::fflush(stderr);
}

}  // namespace

int main(int argc, char** argv) {
  // Plain "\n" line ends, so that ctest reads the test list without stray carriage returns;
  // unbuffered, so that what was written survives a sudden end.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  // A crash must end the process instead of opening a dialog that nobody closes.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  SetUnhandledExceptionFilter(report_crash);
  std::signal(SIGABRT, report_abort);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
