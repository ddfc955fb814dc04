#pragma once
// Starts tests/win/https_server.py for one test process: Wine runs /usr/bin/python3 as a Unix
// process (CreateProcessW of a Unix path works, but gives no handle to wait on), so the
// server reports its port through a file and ends itself on /quit or when left idle. The
// test CA is trusted in this Wine prefix's current-user Root store by tests/trust_ca.exe.

#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../support/test_support.h"
#include "win/base/text.h"
#include "win/http/http.h"

namespace tessivo::test {

// "Z:/a/b" as Wine sees it is "/a/b" for a Unix program.
inline std::string unix_path(const std::filesystem::path& path) {
  std::string text = win::narrow(path.native());
  for (char& c : text) {
    if (c == '\\') c = '/';
  }
  if (text.size() >= 2 && (text[0] == 'Z' || text[0] == 'z') && text[1] == ':') text.erase(0, 2);
  return text;
}

// Runs a Windows program and waits for its exit code.
inline std::optional<DWORD> run_program(std::wstring command_line, DWORD timeout_ms = 60000) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    return std::nullopt;
  }
  CloseHandle(process.hThread);
  std::optional<DWORD> code;
  if (WaitForSingleObject(process.hProcess, timeout_ms) == WAIT_OBJECT_0) {
    DWORD value = 0;
    if (GetExitCodeProcess(process.hProcess, &value)) code = value;
  }
  CloseHandle(process.hProcess);
  return code;
}

// Waits until a file exists and is not empty.
inline bool wait_for_file(const std::filesystem::path& file, std::chrono::seconds timeout) {
  const auto until = std::chrono::steady_clock::now() + timeout;
  std::error_code error;
  while (!std::filesystem::exists(file, error) || std::filesystem::file_size(file, error) == 0) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

// GET into memory, for talking to the server itself.
inline std::optional<std::string> get_text(const std::string& url) {
  std::string body;
  HttpRequest request;
  request.url = url;
  request.max_bytes = 1 << 20;
  const HttpSink<int> sink = [&](std::span<const std::uint8_t> chunk) {
    body.append(chunk.begin(), chunk.end());
    return std::expected<void, int>();
  };
  if (!win::http_get<int>(request, sink)) return std::nullopt;
  return body;
}

struct HttpsServerOptions {
  int port = 0;                       // 0: a free one
  std::filesystem::path signing_key;  // a minisign secret key for /sign; empty: the server's
  std::filesystem::path site;         // a models-site.json whose "serve" map is served
  std::vector<std::string> rates;     // "PATH=BYTES": that path at most BYTES a second
};

class HttpsServer {
 public:
  // The folder that --root serves; empty for none.
  static std::unique_ptr<HttpsServer> start(const std::filesystem::path& root = {},
                                            const HttpsServerOptions& options = {}) {
    const std::filesystem::path state = std::filesystem::path(TESSIVO_BINARY_DIR) / "test-https";
    std::filesystem::create_directories(state);
    const std::filesystem::path ready =
        state / ("ready-" + std::to_string(GetCurrentProcessId()) + ".json");
    std::error_code ignored;
    std::filesystem::remove(ready, ignored);
    const std::filesystem::path script = source_path("tests/win/https_server.py");
    std::string command = "/usr/bin/python3 \"" + unix_path(script) + "\" --state \"" +
                          unix_path(state) + "\" --ready \"" + unix_path(ready) + "\"";
    if (!root.empty()) command += " --root \"" + unix_path(root) + "\"";
    if (options.port != 0) command += " --port " + std::to_string(options.port);
    if (!options.signing_key.empty()) {
      command += " --key \"" + unix_path(options.signing_key) + "\"";
    }
    if (!options.site.empty()) command += " --site \"" + unix_path(options.site) + "\"";
    for (const std::string& rate : options.rates) command += " --rate \"" + rate + "\"";
    std::wstring line = win::wide(command);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
      ADD_FAILURE() << "python3 did not start: " << GetLastError();
      return nullptr;
    }
    if (process.hThread) CloseHandle(process.hThread);
    if (process.hProcess) CloseHandle(process.hProcess);

    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!std::filesystem::exists(ready)) {
      if (std::chrono::steady_clock::now() > until) {
        ADD_FAILURE() << "the HTTPS server did not report its port";
        return nullptr;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const nlohmann::json report = nlohmann::json::parse(read_file(ready));
    if (report.contains("error")) {
      ADD_FAILURE() << "the HTTPS server did not start: " << report["error"].get<std::string>();
      return nullptr;
    }
    auto server = std::unique_ptr<HttpsServer>(new HttpsServer());
    server->port_ = report["port"].get<int>();
    if (!trust(state / "ca.der")) return nullptr;
    return server;
  }

  ~HttpsServer() { get_text(url("/quit")); }

  // What the server was asked for so far: {"path", "range"} objects, in order.
  nlohmann::json requests() const {
    return nlohmann::json::parse(get_text(url("/requests")).value_or("null"));
  }

  std::string url(std::string_view path) const {
    return "https://localhost:" + std::to_string(port_) + std::string(path);
  }
  int port() const { return port_; }

 private:
  HttpsServer() = default;

  static bool trust(const std::filesystem::path& der) {
    const std::filesystem::path helper =
        std::filesystem::path(TESSIVO_BINARY_DIR) / "tests" / "trust_ca.exe";
    const auto code = run_program(L"\"" + helper.native() + L"\" \"" + der.native() + L"\"");
    if (code == 0u) return true;
    ADD_FAILURE() << "trust_ca.exe failed: " << (code ? std::to_string(*code) : "no exit");
    return false;
  }

  int port_ = 0;
};

}  // namespace tessivo::test
