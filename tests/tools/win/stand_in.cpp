// A small program for the end-to-end harness's own test: it reports its environment on the
// error stream, then does what its arguments ask.
//   --window   shows nothing, keeps a hidden "Tessivo.test.stand_in" window until WM_CLOSE
//   --box      shows a message box and exits with 3 once it is closed
#include <windows.h>

#include <cstdio>
#include <cwchar>

namespace {

void report(const wchar_t* name) {
  wchar_t value[1024] = L"";
  GetEnvironmentVariableW(name, value, 1024);
  fwprintf(stderr, L"%ls=%ls\n", name, value);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  report(L"APPDATA");
  report(L"LOCALAPPDATA");
  report(L"TEMP");
  fflush(stderr);
  for (int i = 1; i < argc; ++i) {
    if (wcscmp(argv[i], L"--box") == 0) {
      MessageBoxW(nullptr, L"Stand-in is here.", L"Tessivo", MB_OK | MB_ICONINFORMATION);
      return 3;
    }
    if (wcscmp(argv[i], L"--window") == 0) {
      WNDCLASSW wc{};
      wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == WM_DESTROY) PostQuitMessage(0);
        return DefWindowProcW(h, m, w, l);
      };
      wc.hInstance = GetModuleHandleW(nullptr);
      wc.lpszClassName = L"Tessivo.test.stand_in";
      RegisterClassW(&wc);
      CreateWindowExW(0, wc.lpszClassName, L"Stand-in", 0, 0, 0, 0, 0, nullptr, nullptr,
                      wc.hInstance, nullptr);
      MSG msg;
      while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
      return 0;
    }
  }
  return 0;
}
