// Holds the clipboard open for a while, as another program might:
//   clipboard_holder <milliseconds> <event name>
// Opens the clipboard, signals the named event (made by the test), waits, closes it again.
// Exit code 0 on success, 2 when the clipboard could not be opened, 1 on bad arguments.
#include <windows.h>

#include <cwchar>

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) return 1;
  const DWORD hold_ms = static_cast<DWORD>(std::wcstoul(argv[1], nullptr, 10));
  HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[2]);
  if (!ready) return 1;
  HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
  if (!OpenClipboard(window)) return 2;
  SetEvent(ready);
  Sleep(hold_ms);
  CloseClipboard();
  CloseHandle(ready);
  if (window) DestroyWindow(window);
  return 0;
}
