// Holds a hotkey as another program might:
//   hotkey_holder <modifiers> <virtual key> <release event> <ready event>
// Registers the combination on a window of its own, signals the ready event, and lets it go
// once the release event is signalled (both made by the test) or after a minute.
// Exit code 0 on success, 2 when the combination could not be registered, 1 on bad arguments.
#include <windows.h>

#include <cwchar>

int wmain(int argc, wchar_t** argv) {
  if (argc != 5) return 1;
  const UINT modifiers = static_cast<UINT>(std::wcstoul(argv[1], nullptr, 10));
  const UINT vk = static_cast<UINT>(std::wcstoul(argv[2], nullptr, 10));
  HANDLE release = OpenEventW(SYNCHRONIZE, FALSE, argv[3]);
  HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[4]);
  if (!ready || !release) return 1;
  HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
  if (!RegisterHotKey(window, 1, modifiers, vk)) return 2;
  SetEvent(ready);
  WaitForSingleObject(release, 60000);
  UnregisterHotKey(window, 1);
  CloseHandle(ready);
  CloseHandle(release);
  if (window) DestroyWindow(window);
  return 0;
}
