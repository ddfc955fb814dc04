#pragma once
// What the Windows benchmarks share: a clock, the median, a message pump, the colours a path
// puts on the screen, windows of one colour and a reader of one screen pixel, and the programs
// they start and find.

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cwchar>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace tessivo::bench {

inline double now_ms() {
  static const double per_ms = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return double(f.QuadPart) / 1000.0;
  }();
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return double(t.QuadPart) / per_ms;
}

inline double median(std::vector<double> v) {
  std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
  return v[v.size() / 2];
}

inline void pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

inline COLORREF dimmed(COLORREF c) {
  return RGB(GetRValue(c) * 120 >> 8, GetGValue(c) * 120 >> 8, GetBValue(c) * 120 >> 8);
}

inline COLORREF inverted(COLORREF c) {
  return RGB(255 - GetRValue(c), 255 - GetGValue(c), 255 - GetBValue(c));
}

// The colour the patch windows paint, read at every paint.
inline std::atomic<COLORREF> patch_colour{0};

inline LRESULT CALLBACK patch_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_PAINT) {
    PAINTSTRUCT paint;
    const HDC dc = BeginPaint(window, &paint);
    const HBRUSH brush = CreateSolidBrush(patch_colour);
    FillRect(dc, &paint.rcPaint, brush);
    DeleteObject(brush);
    EndPaint(window, &paint);
    return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

inline ATOM register_class(const wchar_t* name, WNDPROC proc) {
  WNDCLASSEXW c{};
  c.cbSize = sizeof c;
  c.lpfnWndProc = proc;
  c.hInstance = GetModuleHandleW(nullptr);
  c.lpszClassName = name;
  return RegisterClassExW(&c);
}

// A popup of a class of its own named `name`, shown without activation or left hidden.
inline HWND make_window(const wchar_t* name, WNDPROC proc, DWORD ex_style, const RECT& r,
                        bool show = true) {
  register_class(name, proc);
  const HWND window =
      CreateWindowExW(ex_style, name, name, WS_POPUP, r.left, r.top, r.right - r.left,
                      r.bottom - r.top, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (window && show) {
    ShowWindow(window, SW_SHOWNOACTIVATE);
    UpdateWindow(window);
  }
  return window;
}

// Polls the probe pixel on its own thread; `wait_for` returns when the screen shows `colour`,
// with the time it was first seen (or a negative number after five seconds).
class ScreenReader {
 public:
  explicit ScreenReader(POINT probe) : probe_(probe), thread_([this] { run(); }) {}
  ~ScreenReader() {
    quit_ = true;
    thread_.join();
  }

  double wait_for(COLORREF colour) {
    seen_at_ = 0;
    expected_ = colour;
    armed_ = true;
    const double give_up = now_ms() + 5000;
    while (armed_) {
      pump();  // the program goes back to its message loop meanwhile
      if (now_ms() > give_up) {
        armed_ = false;
        return -1;
      }
    }
    return seen_at_;
  }

 private:
  void run() {
    const HDC screen = GetDC(nullptr);
    while (!quit_) {
      if (!armed_) {
        Sleep(1);
        continue;
      }
      if (GetPixel(screen, probe_.x, probe_.y) == expected_) {
        seen_at_ = now_ms();
        armed_ = false;
      }
    }
    ReleaseDC(nullptr, screen);
  }

  const POINT probe_;
  std::atomic<bool> quit_{false};
  std::atomic<bool> armed_{false};
  std::atomic<COLORREF> expected_{0};
  std::atomic<double> seen_at_{0};
  std::thread thread_;
};

inline HWND window_of(DWORD pid, const wchar_t* window_class) {
  struct Search {
    DWORD pid;
    const wchar_t* cls;
    HWND found = nullptr;
  } search{pid, window_class};
  EnumWindows(
      [](HWND window, LPARAM l) -> BOOL {
        auto* s = reinterpret_cast<Search*>(l);
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        wchar_t cls[64];
        if (owner == s->pid && GetClassNameW(window, cls, 64) && wcscmp(cls, s->cls) == 0) {
          s->found = window;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// This program's own file.
inline std::filesystem::path own_path() {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  return self;
}

// The tessivo.exe to measure: the first argument, else the one in the folder above this
// program's.
inline std::filesystem::path program_path(int argc, wchar_t** argv) {
  return argc > 1 ? std::filesystem::path(argv[1])
                  : own_path().parent_path().parent_path() / L"tessivo.exe";
}

// An empty folder `name` beside this program.
inline std::filesystem::path fresh_folder(const wchar_t* name) {
  const std::filesystem::path folder = own_path().parent_path() / name;
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return folder;
}

inline std::wstring quoted(const std::filesystem::path& path) {
  return L"\"" + path.native() + L"\"";
}

// This process's environment with the three folders pointed into `root`.
inline std::wstring sandbox_environment(const std::filesystem::path& root) {
  const std::pair<const wchar_t*, std::filesystem::path> folders[] = {
      {L"APPDATA", root / L"Roaming"},
      {L"LOCALAPPDATA", root / L"Local"},
      {L"TEMP", root / L"Temp"},
      {L"TMP", root / L"Temp"}};
  std::wstring block;
  wchar_t* current = GetEnvironmentStringsW();
  for (const wchar_t* p = current; *p; p += wcslen(p) + 1) {
    bool replaced = false;
    for (const auto& [name, folder] : folders) {
      const std::wstring prefix = std::wstring(name) + L"=";
      replaced = replaced || _wcsnicmp(p, prefix.c_str(), prefix.size()) == 0;
    }
    if (!replaced) block += std::wstring(p) + L'\0';
  }
  FreeEnvironmentStringsW(current);
  for (const auto& [name, folder] : folders) {
    std::filesystem::create_directories(folder);
    block += std::wstring(name) + L"=" + folder.native() + L'\0';
  }
  return block + L'\0';
}

}  // namespace tessivo::bench
