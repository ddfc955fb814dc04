#include "harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>

#include "../support/test_support.h"
#include "../support/win_screen.h"
#include "settings/file_text.h"
#include "win/base/error.h"
#include "win/base/text.h"

namespace tessivo::e2e {
namespace {

std::wstring quote_argument(const std::wstring& arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) return arg;
  std::wstring out = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    if (c == L'"')
      out.append(backslashes * 2 + 1, L'\\');
    else
      out.append(backslashes, L'\\');
    backslashes = 0;
    out.push_back(c);
  }
  out.append(backslashes * 2, L'\\');
  out.push_back(L'"');
  return out;
}

std::wstring upper(std::wstring s) {
  for (auto& c : s) c = static_cast<wchar_t>(towupper(c));
  return s;
}

// The current environment with the changes applied, as a sorted CreateProcess block.
std::wstring environment_block(const std::map<std::wstring, std::wstring>& changes) {
  std::map<std::wstring, std::pair<std::wstring, std::wstring>> vars;  // by upper-case name
  if (wchar_t* env = GetEnvironmentStringsW()) {
    for (const wchar_t* p = env; *p; p += wcslen(p) + 1) {
      std::wstring entry(p);
      const auto eq = entry.find(L'=', 1);
      if (eq == std::wstring::npos) continue;
      std::wstring name = entry.substr(0, eq);
      vars[upper(name)] = {name, entry.substr(eq + 1)};
    }
    FreeEnvironmentStringsW(env);
  }
  for (const auto& [name, value] : changes) {
    if (value.empty())
      vars.erase(upper(name));
    else
      vars[upper(name)] = {name, value};
  }
  std::wstring block;
  for (const auto& [key, entry] : vars) {
    block += entry.first + L"=" + entry.second;
    block.push_back(L'\0');
  }
  block.push_back(L'\0');
  return block;
}

std::wstring window_text(HWND hwnd) {
  wchar_t buffer[4096];
  const int n = GetWindowTextW(hwnd, buffer, 4096);
  return std::wstring(buffer, n > 0 ? n : 0);
}

}  // namespace

struct Process::Shared {
  mutable std::mutex mutex;
  std::string errors;
  std::vector<MessageBoxSeen> boxes;
  std::atomic<bool> stop{false};
  HANDLE error_pipe = nullptr;
  DWORD process_id = 0;
  bool close_boxes = true;
};

Sandbox Sandbox::create() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::wstring name =
      info ? win::wide(std::string(info->test_suite_name()) + "." + info->name()) : L"e2e";
  for (auto& c : name) {
    if (c == L'/' || c == L'\\' || c == L':') c = L'_';
  }
  Sandbox box;
  box.root = std::filesystem::path(TESSIVO_BINARY_DIR) / "e2e-sandbox" / name;
  std::error_code ignored;
  std::filesystem::remove_all(box.root, ignored);
  box.appdata = box.root / "AppData" / "Roaming";
  box.localappdata = box.root / "AppData" / "Local";
  box.temp = box.root / "Temp";
  for (const auto& dir : {box.appdata, box.localappdata, box.temp}) {
    std::filesystem::create_directories(dir);
  }
  for (auto* path : {&box.root, &box.appdata, &box.localappdata, &box.temp}) {
    *path = std::filesystem::absolute(*path).lexically_normal().make_preferred();
  }
  return box;
}

Result<std::unique_ptr<Process>> Process::start(const std::filesystem::path& program,
                                                const Sandbox& sandbox,
                                                const StartOptions& options) {
  std::map<std::wstring, std::wstring> changes{
      {L"APPDATA", sandbox.appdata.wstring()},
      {L"LOCALAPPDATA", sandbox.localappdata.wstring()},
      {L"TEMP", sandbox.temp.wstring()},
      {L"TMP", sandbox.temp.wstring()},
  };
  for (const auto& [k, v] : options.environment) changes[k] = v;
  std::wstring env = environment_block(changes);

  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE read_end = nullptr, write_end = nullptr;
  if (!CreatePipe(&read_end, &write_end, &inherit, 0)) return std::unexpected(win::last_os_error());
  SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
  HANDLE null_in =
      CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  &inherit, OPEN_EXISTING, 0, nullptr);

  std::wstring command = quote_argument(program.wstring());
  for (const auto& arg : options.arguments) command += L" " + quote_argument(arg);

  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = null_in;
  si.hStdOutput = null_in;
  si.hStdError = write_end;
  PROCESS_INFORMATION pi{};
  const BOOL ok =
      CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT,
                     env.data(), sandbox.root.wstring().c_str(), &si, &pi);
  const DWORD start_error = GetLastError();
  CloseHandle(write_end);
  if (null_in != INVALID_HANDLE_VALUE) CloseHandle(null_in);
  if (!ok) {
    CloseHandle(read_end);
    return std::unexpected(win::os_error(start_error).with_context(win::narrow(command)));
  }
  CloseHandle(pi.hThread);

  std::unique_ptr<Process> p(new Process());
  p->process_ = pi.hProcess;
  p->id_ = pi.dwProcessId;
  p->shared_ = std::make_shared<Shared>();
  p->shared_->error_pipe = read_end;
  p->shared_->process_id = pi.dwProcessId;
  p->shared_->close_boxes = options.close_message_boxes;

  // The reader drains the error stream until every writer has closed it.
  auto* reader_state = new std::shared_ptr<Shared>(p->shared_);
  p->reader_ = CreateThread(
      nullptr, 0,
      [](void* arg) -> DWORD {
        std::unique_ptr<std::shared_ptr<Shared>> s(static_cast<std::shared_ptr<Shared>*>(arg));
        char buffer[4096];
        DWORD n = 0;
        while (ReadFile((*s)->error_pipe, buffer, sizeof buffer, &n, nullptr) && n > 0) {
          std::lock_guard lock((*s)->mutex);
          (*s)->errors.append(buffer, n);
        }
        return 0;
      },
      reader_state, 0, nullptr);

  // The watcher reads every message box of the process and closes it with OK.
  auto* watcher_state = new std::shared_ptr<Shared>(p->shared_);
  p->watcher_ = CreateThread(
      nullptr, 0,
      [](void* arg) -> DWORD {
        std::unique_ptr<std::shared_ptr<Shared>> s(static_cast<std::shared_ptr<Shared>*>(arg));
        std::vector<HWND> handled;
        while (!(*s)->stop) {
          struct Search {
            DWORD pid;
            std::vector<HWND> found;
          } search{(*s)->process_id, {}};
          EnumWindows(
              [](HWND hwnd, LPARAM l) -> BOOL {
                auto* search = reinterpret_cast<Search*>(l);
                wchar_t cls[64];
                DWORD pid = 0;
                GetWindowThreadProcessId(hwnd, &pid);
                if (pid == search->pid && GetClassNameW(hwnd, cls, 64) &&
                    wcscmp(cls, L"#32770") == 0 && IsWindowVisible(hwnd)) {
                  search->found.push_back(hwnd);
                }
                return TRUE;
              },
              reinterpret_cast<LPARAM>(&search));
          for (HWND box : search.found) {
            if (std::find(handled.begin(), handled.end(), box) != handled.end()) continue;
            MessageBoxSeen seen{window_text(box), {}};
            if (HWND text = GetDlgItem(box, 0xFFFF)) seen.text = window_text(text);
            if (seen.text.empty()) {
              // Fall back to the longest static text of the dialog.
              EnumChildWindows(
                  box,
                  [](HWND child, LPARAM l) -> BOOL {
                    auto* out = reinterpret_cast<std::wstring*>(l);
                    wchar_t cls[32];
                    if (GetClassNameW(child, cls, 32) && _wcsicmp(cls, L"Static") == 0) {
                      std::wstring t = window_text(child);
                      if (t.size() > out->size()) *out = t;
                    }
                    return TRUE;
                  },
                  reinterpret_cast<LPARAM>(&seen.text));
            }
            {
              std::lock_guard lock((*s)->mutex);
              (*s)->boxes.push_back(seen);
            }
            handled.push_back(box);
            if ((*s)->close_boxes) PostMessageW(box, WM_COMMAND, IDOK, 0);
          }
          Sleep(20);
        }
        return 0;
      },
      watcher_state, 0, nullptr);
  return p;
}

Process::~Process() {
  kill();
  if (shared_) shared_->stop = true;
  for (HANDLE thread : {reader_, watcher_}) {
    if (thread) {
      WaitForSingleObject(thread, 5000);
      CloseHandle(thread);
    }
  }
  if (shared_ && shared_->error_pipe) CloseHandle(shared_->error_pipe);
  if (process_) CloseHandle(process_);
}

HWND Process::find_window(const wchar_t* window_class) const {
  struct Search {
    DWORD pid;
    const wchar_t* cls;
    HWND found = nullptr;
  } search{id_, window_class};
  EnumWindows(
      [](HWND hwnd, LPARAM l) -> BOOL {
        auto* search = reinterpret_cast<Search*>(l);
        DWORD pid = 0;
        GetWindowThreadProcessId(hwnd, &pid);
        wchar_t cls[256];
        if (pid == search->pid && GetClassNameW(hwnd, cls, 256) && wcscmp(cls, search->cls) == 0) {
          search->found = hwnd;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND Process::wait_for_window(const wchar_t* window_class,
                              std::chrono::milliseconds timeout) const {
  HWND found = nullptr;
  wait_until([&] { return (found = find_window(window_class)) != nullptr; }, timeout);
  return found;
}

bool Process::wait_until_idle(std::chrono::milliseconds timeout) const {
  return WaitForInputIdle(process_, static_cast<DWORD>(timeout.count())) == 0;
}

std::optional<DWORD> Process::wait_for_exit(std::chrono::milliseconds timeout) {
  if (WaitForSingleObject(process_, static_cast<DWORD>(timeout.count())) != WAIT_OBJECT_0) {
    return std::nullopt;
  }
  // Let the reader take what the process wrote last.
  if (reader_) WaitForSingleObject(reader_, 5000);
  DWORD code = 0;
  GetExitCodeProcess(process_, &code);
  return code;
}

std::optional<MessageBoxSeen> Process::wait_for_message_box(std::chrono::milliseconds timeout) {
  std::optional<MessageBoxSeen> seen;
  wait_until(
      [&] {
        std::lock_guard lock(shared_->mutex);
        if (!shared_->boxes.empty()) seen = shared_->boxes.front();
        return seen.has_value();
      },
      timeout);
  return seen;
}

std::vector<MessageBoxSeen> Process::message_boxes() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->boxes;
}

std::string Process::error_output() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->errors;
}

void Process::kill() {
  if (process_ && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) {
    TerminateProcess(process_, 1);
    WaitForSingleObject(process_, 5000);
  }
}

Result<ReadyProgram> start_ready_program(const std::filesystem::path& program,
                                         const Sandbox& sandbox, const StartOptions& options) {
  // Start-up deletes the old recordings just after it registered the hotkey: once this folder
  // is gone the hotkey is the program's, without racing it for the keys.
  const std::filesystem::path recordings = sandbox.temp / "Tessivo" / "recordings";
  std::filesystem::create_directories(recordings);
  auto started = Process::start(program, sandbox, options);
  if (!started) return std::unexpected(started.error());
  ReadyProgram ready{std::move(*started)};
  const auto serving = [](auto condition) {
    return wait_until(
        [&] {
          MSG msg;
          while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
          return condition();
        },
        std::chrono::seconds(30));
  };
  const auto missing = [&](std::string what) {
    return fail(what + " did not come: " + ready.process->error_output());
  };
  if (!serving([&] { return (ready.main = ready.process->find_window(L"Tessivo.main")); })) {
    return missing("the main window");
  }
  if (!serving([&] { return (ready.overlay = ready.process->find_window(L"Tessivo.overlay")); })) {
    return missing("the overlay");
  }
  if (!serving([&] { return !std::filesystem::exists(recordings); })) return missing("the hotkey");
  return ready;
}

Result<ReadyProgram> start_with_settings(const std::filesystem::path& program,
                                         const Sandbox& sandbox, const Settings& settings,
                                         const StartOptions& options) {
  std::filesystem::create_directories(sandbox.appdata / "Tessivo");
  test::write_file(sandbox.appdata / "Tessivo" / "settings.toml", settings_file_text(settings));
  return start_ready_program(program, sandbox, options);
}

std::optional<DWORD> close_editor_program(Process& process, HWND main, HWND overlay) {
  using namespace std::chrono_literals;
  if (IsWindowVisible(overlay)) test::send_key(VK_ESCAPE);
  test::pump_until([&] { return !IsWindowVisible(overlay); }, 10s);
  if (!PostMessageW(main, WM_CLOSE, 0, 0)) return std::nullopt;
  return process.wait_for_exit(30s);
}

}  // namespace tessivo::e2e
