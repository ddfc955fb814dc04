#pragma once
// Starts a Windows program under the test's Wine prefix with APPDATA, LOCALAPPDATA and TEMP
// pointed at a fresh folder, and watches it from outside: its windows, the message boxes it
// shows (read, then closed with OK), its error stream and its exit code.

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "settings/settings.h"

namespace tessivo::e2e {

// A fresh folder per test with the three folders the program's environment points at.
struct Sandbox {
  std::filesystem::path root;
  std::filesystem::path appdata;       // root\AppData\Roaming
  std::filesystem::path localappdata;  // root\AppData\Local
  std::filesystem::path temp;          // root\Temp

  static Sandbox create();  // named after the running test, emptied first
};

struct MessageBoxSeen {
  std::wstring caption;
  std::wstring text;
};

struct StartOptions {
  std::vector<std::wstring> arguments;
  // Set (or, with an empty value, removed) on top of the sandbox's environment.
  std::map<std::wstring, std::wstring> environment;
  bool close_message_boxes = true;
};

class Process {
 public:
  static Result<std::unique_ptr<Process>> start(const std::filesystem::path& program,
                                                const Sandbox& sandbox,
                                                const StartOptions& options = {});
  ~Process();  // ends the process when it still runs
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  DWORD id() const { return id_; }
  // A top-level window of this process with that class (hidden ones count), or null.
  HWND find_window(const wchar_t* window_class) const;
  HWND wait_for_window(const wchar_t* window_class, std::chrono::milliseconds timeout) const;
  // Whether the program's UI thread came to wait for messages (its start-up is over: under
  // Wine a thread waiting for the answer to a message it sent does not count) within
  // `timeout`. A test that probes a hotkey by registering it must wait for this first, or its
  // probe can take the key from under the program's own registration.
  bool wait_until_idle(std::chrono::milliseconds timeout) const;
  // The exit code, or none when the process still runs after `timeout`.
  std::optional<DWORD> wait_for_exit(std::chrono::milliseconds timeout);
  // Waits until a message box has been seen (and closed), up to `timeout`.
  std::optional<MessageBoxSeen> wait_for_message_box(std::chrono::milliseconds timeout);
  std::vector<MessageBoxSeen> message_boxes() const;
  // What the process wrote to its error stream so far (all of it once it has exited).
  std::string error_output() const;
  void kill();

 private:
  struct Shared;
  Process() = default;
  HANDLE process_ = nullptr;
  DWORD id_ = 0;
  std::shared_ptr<Shared> shared_;
  HANDLE reader_ = nullptr;
  HANDLE watcher_ = nullptr;
};

// tessivo.exe started in a sandbox, ready for the capture hotkey.
struct ReadyProgram {
  std::unique_ptr<Process> process;
  HWND main = nullptr;
  HWND overlay = nullptr;
};

// Starts the program and waits until its main window and its overlay exist and start-up has
// registered the hotkey, serving this thread's windows meanwhile. The error says what did not
// come, with what the program wrote to its error stream.
Result<ReadyProgram> start_ready_program(const std::filesystem::path& program,
                                         const Sandbox& sandbox, const StartOptions& options = {});

// Writes the sandbox's settings file with `settings` first, then starts as start_ready_program.
Result<ReadyProgram> start_with_settings(const std::filesystem::path& program,
                                         const Sandbox& sandbox, const Settings& settings,
                                         const StartOptions& options = {});

// Closes an open editor with Esc, then the program through WM_CLOSE; its exit code, or none when
// it did not end.
std::optional<DWORD> close_editor_program(Process& process, HWND main, HWND overlay);

// Waits for a condition, polling every 20 ms.
template <typename F>
bool wait_until(F condition, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    Sleep(20);
  }
}

}  // namespace tessivo::e2e
