// Start-up of tessivo.exe against a bare Win32 program that only creates a window and adds a
// notification-area icon: the time from the process's creation to the moment its icon is
// in the notification area, the median of many runs of each, taken in turn.
//   bench_startup_bench [path of tessivo.exe]   (default: ..\tessivo.exe beside this folder)
//   bench_startup_bench --bare                  the bare program itself
// The icon counts as there once the shell lets another process modify it (window, id 1).
// tessivo.exe runs with APPDATA, LOCALAPPDATA and TEMP in a folder of its own whose settings
// file the warm-up run writes, so the measured runs start with an existing file.
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "bench_support.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRuns = 15;
constexpr wchar_t kBareClass[] = L"Tessivo.bench.bare";

using namespace tessivo::bench;

NOTIFYICONDATAW icon_data(HWND window) {
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = window;
  data.uID = 1;
  return data;
}

LRESULT CALLBACK bare_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_DESTROY) {
    NOTIFYICONDATAW data = icon_data(window);
    Shell_NotifyIconW(NIM_DELETE, &data);
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

int run_bare() {
  if (!register_class(kBareClass, bare_proc)) return 1;
  const HWND window = CreateWindowExW(0, kBareClass, L"bare", 0, 0, 0, 0, 0, nullptr, nullptr,
                                      GetModuleHandleW(nullptr), nullptr);
  if (!window) return 1;
  NOTIFYICONDATAW data = icon_data(window);
  data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  data.uCallbackMessage = WM_APP + 1;
  data.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
  wcscpy_s(data.szTip, L"bare");
  if (!Shell_NotifyIconW(NIM_ADD, &data)) return 1;
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  return 0;
}

struct Target {
  const wchar_t* name;
  std::wstring command;
  const wchar_t* window_class;
  std::wstring environment;  // empty: this process's
};

bool icon_present(HWND window) {
  NOTIFYICONDATAW data = icon_data(window);
  data.uFlags = NIF_TIP;
  wcscpy_s(data.szTip, L"Tessivo");
  return Shell_NotifyIconW(NIM_MODIFY, &data);
}

// Milliseconds from CreateProcessW to the icon, or none; the program is closed afterwards.
std::optional<double> time_to_icon(const Target& target) {
  std::wstring command = target.command;
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  const double start = now_ms();
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_UNICODE_ENVIRONMENT,
                      target.environment.empty() ? nullptr : (void*)target.environment.data(),
                      nullptr, &si, &pi)) {
    return std::nullopt;
  }
  CloseHandle(pi.hThread);
  std::optional<double> elapsed;
  HWND window = nullptr;
  while (now_ms() - start < 60000) {
    if (!window) window = window_of(pi.dwProcessId, target.window_class);
    if (window && icon_present(window)) {
      elapsed = now_ms() - start;
      break;
    }
    if (WaitForSingleObject(pi.hProcess, 1) == WAIT_OBJECT_0) break;
  }
  if (window) PostMessageW(window, WM_CLOSE, 0, 0);
  if (WaitForSingleObject(pi.hProcess, 30000) != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 1);
  CloseHandle(pi.hProcess);
  return elapsed;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc == 2 && wcscmp(argv[1], L"--bare") == 0) return run_bare();
  const fs::path program = program_path(argc, argv);
  const fs::path sandbox = fresh_folder(L"startup-sandbox");

  const Target targets[] = {
      {L"tessivo.exe", quoted(program), L"Tessivo.main", sandbox_environment(sandbox)},
      {L"bare program", quoted(own_path()) + L" --bare", kBareClass, {}},
  };
  for (const Target& target : targets) {
    if (!time_to_icon(target)) {  // warm-up; tessivo.exe writes its settings file here
      std::fwprintf(stderr, L"%ls: no icon appeared\n", target.name);
      return 1;
    }
  }
  std::vector<double> times[2], ratios;
  for (int run = 0; run < kRuns; ++run) {
    double pair[2];
    for (int i = 0; i < 2; ++i) {
      const auto elapsed = time_to_icon(targets[i]);
      if (!elapsed) {
        std::fwprintf(stderr, L"%ls: no icon appeared\n", targets[i].name);
        return 1;
      }
      pair[i] = *elapsed;
      times[i].push_back(*elapsed);
    }
    ratios.push_back(pair[0] / pair[1]);
  }
  for (int i = 0; i < 2; ++i) {
    std::printf("%-14ls process start to icon: median %7.1f ms (min %.1f, max %.1f, %d runs)\n",
                targets[i].name, median(times[i]),
                *std::min_element(times[i].begin(), times[i].end()),
                *std::max_element(times[i].begin(), times[i].end()), kRuns);
  }
  std::printf("tessivo.exe / bare program: median of the paired ratios %.2f\n", median(ratios));
  return 0;
}
