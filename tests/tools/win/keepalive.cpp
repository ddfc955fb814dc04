// Keeps one hidden window and a message loop alive for the whole Wine session, so that each
// test program does not wait for the desktop to settle when it exits.
//   keepalive.exe          runs until the session ends
//   keepalive.exe --wait   waits (up to 60 s) until the running one's window exists
#include <windows.h>

#include <cwchar>

namespace {
constexpr const wchar_t* kClass = L"Tessivo.test.keepalive";
}

int wmain(int argc, wchar_t** argv) {
  if (argc > 1 && wcscmp(argv[1], L"--wait") == 0) {
    for (int i = 0; i < 600; ++i) {
      if (FindWindowW(kClass, nullptr)) return 0;
      Sleep(100);
    }
    return 1;
  }
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = kClass;
  RegisterClassW(&wc);
  CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, nullptr, nullptr, wc.hInstance, nullptr);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  return 0;
}
