// The stand-in WebView2Loader.dll of the end-to-end tests (never shipped, and only ever put
// beside a copy of tessivo.exe in a test's sandbox, or in a fake runtime folder registered in
// the test prefix as its EmbeddedBrowserWebView.dll). It exports both entry points our loader
// knows and serves them with the fake WebView2. Every call is logged as a JSON line to the
// file TESSIVO_FAKE_WEBVIEW_LOG names; a test commands it by WM_COPYDATA (JSON text) to the
// fake's hidden window "Tessivo.fake-webview":
//   {"command": "new-window", "uri": ...}          NewWindowRequested in the first web view
//   {"command": "navigation", "uri": ..., "user": true}  a NavigationStarting there
//   {"command": "message", "text": ..., "source": ...}   WebMessageReceived there (the source
//                                                  is the view's own document unless given)
//   {"command": "cookies", "names": [...]}         what GetCookies answers from now on
//   {"command": "post", "class": ..., "message": N, "wparam": W, "lparam": L}
//                                                  PostMessage to the process's top-level
//                                                  window of that class
//   {"command": "window", "class": ...}            logs whether the process has a top-level
//                                                  window of that class, and its title,
//                                                  visibility, rectangle, its monitor's work
//                                                  area and whether it is the foreground one
// "class" in "new-window", "navigation" and "message" picks the web view of the first window
// of that class instead of the first web view. The answer is 1 when the command was carried
// out, 0 otherwise; after a "message" the log says whether the web view's window is still
// open. A test outside Wine, which cannot send window messages, appends the same commands as
// lines to the file TESSIVO_FAKE_WEBVIEW_COMMANDS names: a thread of the fake polls it and
// hands each line over as WM_COPYDATA, logging {"event": "command", "line": N, "answer": A}
// (N counts the file's lines from 1). Each NavigateToString's document is also written, as
// its UTF-8 bytes, to the log's path with ".<window class>.html" added.
// When TESSIVO_FAKE_WEBVIEW_REPORTS names a file, every ExecuteScript is answered, from the
// message loop, by the file's lines as string messages from the web view's current address:
// "\n" in a line is a line feed, and a line "wait N" pauses N ms before the next.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "base/utf.h"
#include "fake_webview.h"

namespace {

using tessivo::test::FakeWebView2;
using tessivo::test::WebViewCall;
using namespace tessivo::win;

std::wstring variable(const wchar_t* name) {
  wchar_t buffer[2048];
  const DWORD n = GetEnvironmentVariableW(name, buffer, 2048);
  return n > 0 && n < 2048 ? std::wstring(buffer, n) : std::wstring();
}

std::string class_of(HWND window) {
  wchar_t name[128] = L"";
  const int n = GetClassNameW(window, name, 128);
  return tessivo::to_utf8(
      std::u16string_view(reinterpret_cast<const char16_t*>(name), n > 0 ? n : 0));
}

void log(const nlohmann::json& line) {
  const std::wstring path = variable(L"TESSIVO_FAKE_WEBVIEW_LOG");
  if (path.empty()) return;
  // The command file's thread logs too: a long line is more than one write.
  static std::mutex writing;
  std::lock_guard lock(writing);
  if (FILE* file = _wfopen(path.c_str(), L"ab")) {
    const std::string text =
        line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
  }
}

void write_document(const std::string& window_class, const std::string& document) {
  const std::wstring path = variable(L"TESSIVO_FAKE_WEBVIEW_LOG");
  if (path.empty()) return;
  const std::u16string suffix = tessivo::to_utf16("." + window_class + ".html");
  const std::wstring file = path + std::wstring(suffix.begin(), suffix.end());
  if (FILE* out = _wfopen(file.c_str(), L"wb")) {
    std::fwrite(document.data(), 1, document.size(), out);
    std::fclose(out);
  }
}

// The process's first top-level window of that class (hidden ones count), or null.
HWND own_window(const std::string& window_class) {
  struct Search {
    const std::string& window_class;
    HWND found = nullptr;
  } search{window_class};
  EnumWindows(
      [](HWND window, LPARAM l) -> BOOL {
        auto* search = reinterpret_cast<Search*>(l);
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        if (process != GetCurrentProcessId() || class_of(window) != search->window_class) {
          return TRUE;
        }
        search->found = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

std::string title_of(HWND window) {
  wchar_t text[512] = L"";
  const int n = GetWindowTextW(window, text, 512);
  return tessivo::to_utf8(
      std::u16string_view(reinterpret_cast<const char16_t*>(text), n > 0 ? n : 0));
}

FakeWebView2& fake();

LRESULT command(const std::string& text) {
  const auto json = nlohmann::json::parse(text, nullptr, false);
  if (!json.is_object() || !json.contains("command")) return 0;
  const std::string name = json.value("command", "");
  if (name == "cookies") {
    fake().set_cookies(json.value("names", std::vector<std::string>{}));
    log({{"command", name}});
    return 1;
  }
  const std::string wanted = json.value("class", "");
  if (name == "post") {
    const HWND target = own_window(wanted);
    const bool posted =
        target && PostMessageW(target, json.value("message", 0u), json.value("wparam", WPARAM(0)),
                               json.value("lparam", LPARAM(0)));
    log({{"event", "posted"}, {"class", wanted}, {"posted", posted}});
    return posted ? 1 : 0;
  }
  if (name == "window") {
    const HWND target = own_window(wanted);
    nlohmann::json line = {{"event", "window"},
                           {"class", wanted},
                           {"open", target != nullptr},
                           {"title", target ? title_of(target) : ""}};
    if (target) {
      RECT r{};
      GetWindowRect(target, &r);
      MONITORINFO info{};
      info.cbSize = sizeof info;
      GetMonitorInfoW(MonitorFromWindow(target, MONITOR_DEFAULTTONEAREST), &info);
      line["visible"] = IsWindowVisible(target) != FALSE;
      line["foreground"] = GetForegroundWindow() == target;
      line["rect"] = {r.left, r.top, r.right, r.bottom};
      line["work"] = {info.rcWork.left, info.rcWork.top, info.rcWork.right, info.rcWork.bottom};
    }
    log(line);
    return 1;
  }
  HWND host = nullptr;
  for (HWND candidate : fake().hosts()) {
    if (wanted.empty() || (IsWindow(candidate) && class_of(candidate) == wanted)) {
      host = candidate;
      break;
    }
  }
  if (!host) return 0;
  const std::string uri = json.value("uri", "");
  if (name == "message") {
    const std::string text = json.value("text", "");
    std::optional<std::string> source;
    if (json.contains("source") && json["source"].is_string()) source = json["source"];
    log({{"event", "WebMessageReceived"}, {"text", text}});
    const std::u16string units = tessivo::to_utf16(text);
    fake().raise_web_message(host, std::wstring(units.begin(), units.end()), source);
    log({{"event", "WebMessageHandled"}, {"window_open", IsWindow(host) != FALSE}});
    return 1;
  }
  if (name == "new-window") {
    const bool handled = fake().raise_new_window_requested(host, uri);
    log({{"event", "NewWindowRequested"}, {"uri", uri}, {"handled", handled}});
    return 1;
  }
  if (name == "navigation") {
    const auto started =
        fake().raise_navigation_starting(host, uri, json.value("user", true), false);
    log({{"event", "NavigationStarting"}, {"uri", uri}, {"cancelled", started.cancelled}});
    return 1;
  }
  return 0;
}

// What is left to report to one web view after a script.
struct Reports {
  HWND window = nullptr;
  std::vector<std::string> lines;
  std::size_t next = 0;
};

std::map<UINT_PTR, Reports>& report_runs() {
  static std::map<UINT_PTR, Reports> runs;
  return runs;
}

std::wstring utf16(const std::string& text) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
  std::wstring out(std::size_t(n > 0 ? n : 0), L'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), out.data(), n);
  return out;
}

void CALLBACK report_step(HWND, UINT, UINT_PTR id, DWORD);

void schedule_reports(Reports reports, UINT delay) {
  if (const UINT_PTR id = SetTimer(nullptr, 0, delay, report_step)) {
    report_runs().emplace(id, std::move(reports));
  }
}

void CALLBACK report_step(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  auto node = report_runs().extract(id);
  if (node.empty()) return;
  Reports reports = std::move(node.mapped());
  while (reports.next < reports.lines.size()) {
    const std::string& written = reports.lines[reports.next++];
    if (written.starts_with("wait ")) {
      const UINT delay = UINT(std::atoi(written.c_str() + 5));
      schedule_reports(std::move(reports), delay);
      return;
    }
    std::string line;
    for (std::size_t i = 0; i < written.size(); ++i) {
      if (written[i] == '\\' && i + 1 < written.size() && written[i + 1] == 'n') {
        line += '\n';
        ++i;
      } else {
        line += written[i];
      }
    }
    log({{"event", "report"}, {"text", line}});
    fake().raise_web_message(reports.window, utf16(line));
  }
}

void answer_script(HWND window) {
  const std::wstring path = variable(L"TESSIVO_FAKE_WEBVIEW_REPORTS");
  if (path.empty()) return;
  Reports reports;
  reports.window = window;
  std::ifstream file{std::filesystem::path(path)};
  for (std::string line; std::getline(file, line);) {
    if (line.ends_with('\r')) line.pop_back();
    reports.lines.push_back(std::move(line));
  }
  schedule_reports(std::move(reports), 0);
}

// Hands each line the command file gains to the fake's window, as WM_COPYDATA from another
// process would; runs as long as the process.
DWORD WINAPI poll_command_file(void* window) {
  const std::wstring path = variable(L"TESSIVO_FAKE_WEBVIEW_COMMANDS");
  std::string pending;
  LONGLONG offset = 0;
  int line_number = 0;
  for (;;) {
    Sleep(20);
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) continue;
    LARGE_INTEGER at{};
    at.QuadPart = offset;
    char buffer[8192];
    DWORD n = 0;
    if (SetFilePointerEx(file, at, nullptr, FILE_BEGIN)) {
      while (ReadFile(file, buffer, sizeof buffer, &n, nullptr) && n > 0) {
        pending.append(buffer, n);
        offset += n;
      }
    }
    CloseHandle(file);
    for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
      std::string line = pending.substr(0, end);
      pending.erase(0, end + 1);
      if (line.ends_with('\r')) line.pop_back();
      ++line_number;
      COPYDATASTRUCT data{1, DWORD(line.size()), line.data()};
      DWORD_PTR answer = 0;
      SendMessageTimeoutW(static_cast<HWND>(window), WM_COPYDATA, 0,
                          reinterpret_cast<LPARAM>(&data), SMTO_NORMAL, 30000, &answer);
      log({{"event", "command"}, {"line", line_number}, {"answer", answer}});
    }
  }
}

FakeWebView2& fake() {
  static FakeWebView2* made = [] {
    auto* f = new FakeWebView2();  // lives as long as the process
    f->set_call_sink([](const WebViewCall& call) {
      nlohmann::json line = {{"call", call.name}, {"detail", call.detail}};
      if (call.window) {
        line["window"] = reinterpret_cast<std::uintptr_t>(call.window);
        line["class"] = class_of(call.window);
      }
      if (call.name == "NavigateToString") {
        write_document(line.value("class", "none"), call.detail);
        line["detail"] = std::to_string(call.detail.size()) + " bytes";
      }
      log(line);
      if (call.name == "ExecuteScript" && call.window) answer_script(call.window);
    });
    f->set_command_handler(command);
    if (!variable(L"TESSIVO_FAKE_WEBVIEW_COMMANDS").empty()) {
      if (HANDLE thread = CreateThread(nullptr, 0, poll_command_file, f->window(), 0, nullptr)) {
        CloseHandle(thread);
      }
    }
    return f;
  }();
  return *made;
}

}  // namespace

extern "C" __declspec(dllexport) HRESULT STDMETHODCALLTYPE CreateCoreWebView2EnvironmentWithOptions(
    PCWSTR browser_folder, PCWSTR user_data, wv2::ICoreWebView2EnvironmentOptions* options,
    wv2::ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
  log({{"entry", "loader"}});
  return fake().create_environment(browser_folder, user_data, options, handler);
}

extern "C" __declspec(dllexport) HRESULT STDMETHODCALLTYPE
    CreateWebViewEnvironmentWithOptionsInternal(
        bool check_running_instance, int runtime_kind, PCWSTR user_data, IUnknown* options,
        wv2::ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
  log({{"entry", "runtime"}, {"check", check_running_instance}, {"kind", runtime_kind}});
  Microsoft::WRL::ComPtr<wv2::ICoreWebView2EnvironmentOptions> typed;
  if (options) {
    options->QueryInterface(wv2::ICoreWebView2EnvironmentOptions::iid,
                            reinterpret_cast<void**>(typed.GetAddressOf()));
  }
  return fake().create_environment(nullptr, user_data, typed.Get(), handler);
}
