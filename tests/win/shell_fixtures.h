#pragma once
// Small fixtures shared by the shell's Windows tests (header only).

#include <shellapi.h>
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "win/base/handles.h"
#include "win/tray/tray_icon.h"

namespace tessivo::test {

template <typename F>
bool wait_until(F condition, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    Sleep(20);
  }
}

// A message-only window, which receives posted messages and shows nothing.
inline win::UniqueWindow make_message_window(const wchar_t* title) {
  return win::UniqueWindow(CreateWindowExW(0, L"STATIC", title, 0, 0, 0, 0, 0, HWND_MESSAGE,
                                           nullptr, GetModuleHandleW(nullptr), nullptr));
}

// A program of tests/tools/win that takes hold of something for the test as another program
// would, and signals the event named last on its command line once it holds it.
struct HoldingTool {
  win::UniqueHandle process;
  bool held = false;  // the event came before the program ended or 30 s passed
};
inline HoldingTool start_holding_tool(const wchar_t* name, const std::wstring& arguments,
                                      HANDLE ready, const std::wstring& ready_name) {
  HoldingTool tool;
  std::filesystem::path exe = std::filesystem::path(TESSIVO_BINARY_DIR) / "tests" / name;
  std::wstring command =
      L"\"" + exe.make_preferred().wstring() + L"\" " + arguments + L" " + ready_name;
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                      &pi)) {
    return tool;
  }
  tool.process.reset(pi.hProcess);
  CloseHandle(pi.hThread);
  HANDLE waits[2] = {ready, tool.process.get()};
  tool.held = WaitForMultipleObjects(2, waits, FALSE, 30000) == WAIT_OBJECT_0;
  return tool;
}

// Sets (or, with none, removes) an environment variable for one test.
class ScopedVariable {
 public:
  ScopedVariable(std::wstring name, std::optional<std::wstring> value) : name_(std::move(name)) {
    wchar_t buffer[32768];
    SetLastError(ERROR_SUCCESS);
    const DWORD n = GetEnvironmentVariableW(name_.c_str(), buffer, 32768);
    if (n != 0 || GetLastError() != ERROR_ENVVAR_NOT_FOUND) old_ = std::wstring(buffer, n);
    SetEnvironmentVariableW(name_.c_str(), value ? value->c_str() : nullptr);
  }
  ~ScopedVariable() { SetEnvironmentVariableW(name_.c_str(), old_ ? old_->c_str() : nullptr); }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  std::wstring name_;
  std::optional<std::wstring> old_;
};

// A hidden top-level window with the default procedure, destroyed with the value.
class HiddenWindow {
 public:
  HiddenWindow() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"Tessivo.test.window";
    RegisterClassW(&wc);
    window_ = CreateWindowExW(0, wc.lpszClassName, L"test", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100,
                              nullptr, nullptr, wc.hInstance, nullptr);
  }
  ~HiddenWindow() { DestroyWindow(window_); }
  HiddenWindow(const HiddenWindow&) = delete;
  HiddenWindow& operator=(const HiddenWindow&) = delete;
  HWND get() const { return window_; }

 private:
  HWND window_ = nullptr;
};

// Lets the thread's queue run for a moment, as a message loop would.
inline void pump_messages(std::chrono::milliseconds duration) {
  const auto end = std::chrono::steady_clock::now() + duration;
  do {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    Sleep(10);
  } while (std::chrono::steady_clock::now() < end);
}

// A Windows path of the build tree ("Z:/work/..." with backslashes).
inline std::filesystem::path windows_path(const std::filesystem::path& p) {
  std::wstring s = p.native();
  for (wchar_t& c : s) {
    if (c == L'/') c = L'\\';
  }
  return s;
}

// The file's last-write time moved `seconds` into the past (negative: the future).
inline bool age_file(const std::filesystem::path& path, long long seconds) {
  const HANDLE file = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  ULARGE_INTEGER t{{now.dwLowDateTime, now.dwHighDateTime}};
  t.QuadPart -= seconds * 10'000'000LL;
  const FILETIME when{t.LowPart, t.HighPart};
  const BOOL ok = SetFileTime(file, nullptr, nullptr, &when);
  CloseHandle(file);
  return ok;
}

// Runs a program with extra environment variables and returns its standard output and
// exit code.
struct ChildResult {
  std::string output;
  DWORD exit_code = 0;
};
inline std::optional<ChildResult> run_child(
    const std::wstring& command_line,
    const std::vector<std::pair<std::wstring, std::wstring>>& env) {
  std::wstring block;
  {
    wchar_t* current = GetEnvironmentStringsW();
    for (const wchar_t* p = current; *p; p += wcslen(p) + 1) {
      const std::wstring entry = p;
      bool replaced = false;
      for (const auto& [name, value] : env) {
        if (_wcsnicmp(entry.c_str(), (name + L"=").c_str(), name.size() + 1) == 0) replaced = true;
      }
      if (!replaced) block += entry + L'\0';
    }
    FreeEnvironmentStringsW(current);
  }
  for (const auto& [name, value] : env) block += name + L"=" + value + L'\0';
  block += L'\0';

  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE read = nullptr, write = nullptr;
  if (!CreatePipe(&read, &write, &inherit, 1 << 16)) return std::nullopt;
  SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdOutput = write;
  si.hStdError = write;
  si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  PROCESS_INFORMATION pi{};
  std::wstring line = command_line;
  const BOOL started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE,
                                      CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW, block.data(),
                                      nullptr, &si, &pi);
  CloseHandle(write);
  if (!started) {
    CloseHandle(read);
    return std::nullopt;
  }
  ChildResult result;
  char buffer[4096];
  DWORD n = 0;
  while (ReadFile(read, buffer, sizeof buffer, &n, nullptr) && n > 0)
    result.output.append(buffer, n);
  WaitForSingleObject(pi.hProcess, 30000);
  GetExitCodeProcess(pi.hProcess, &result.exit_code);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  CloseHandle(read);
  return result;
}

// The dialog box this process shows, once it is there (within the time), else null.
inline HWND wait_for_dialog(std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
  HWND found = nullptr;
  wait_until(
      [&] {
        EnumWindows(
            [](HWND h, LPARAM out) -> BOOL {
              wchar_t name[16] = L"";
              GetClassNameW(h, name, 16);
              DWORD pid = 0;
              GetWindowThreadProcessId(h, &pid);
              if (std::wstring_view(name) != L"#32770" || pid != GetCurrentProcessId()) return TRUE;
              *reinterpret_cast<HWND*>(out) = h;
              return FALSE;
            },
            reinterpret_cast<LPARAM>(&found));
        return found != nullptr;
      },
      timeout);
  return found;
}

// What is written to the error stream while `body` runs.
template <typename F>
std::string error_stream_of(F body) {
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, FALSE};
  HANDLE read = nullptr, write = nullptr;
  if (!CreatePipe(&read, &write, &sa, 1 << 20)) return "<no pipe>";
  const HANDLE old = GetStdHandle(STD_ERROR_HANDLE);
  SetStdHandle(STD_ERROR_HANDLE, write);
  body();
  SetStdHandle(STD_ERROR_HANDLE, old);
  CloseHandle(write);
  std::string out;
  char buffer[4096];
  DWORD n = 0;
  while (ReadFile(read, buffer, sizeof buffer, &n, nullptr) && n > 0) out.append(buffer, n);
  CloseHandle(read);
  return out;
}

// Whether the shell knows an icon of (window, 1): only a known icon can be modified.
inline bool shell_has_icon(HWND window) {
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = window;
  data.uID = 1;
  data.uFlags = NIF_TIP;
  win::copy_to_wide_buffer(data.szTip, std::size(data.szTip), "Tessivo");
  return Shell_NotifyIconW(NIM_MODIFY, &data);
}

}  // namespace tessivo::test
