#pragma once
// The stand-in WebView2Loader.dll beside a copy of tessivo.exe in a test's sandbox: the copy,
// the fake's JSON-lines log, and the commands a test sends to the fake inside the program.
#include <windows.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "../support/test_support.h"
#include "harness.h"

namespace tessivo::e2e {

inline const std::filesystem::path kFakeLoader =
    std::filesystem::path(TESSIVO_TOOLS_DIR) / "fake-webview" / "WebView2Loader.dll";

// tessivo.exe (or another build of the program) copied into the sandbox's "program" folder as
// tessivo.exe, with the fake loader beside it when asked.
inline std::filesystem::path copy_program(const Sandbox& box, bool with_loader,
                                          const std::filesystem::path& program = TESSIVO_PROGRAM) {
  namespace fs = std::filesystem;
  const fs::path folder = box.root / "program";
  fs::create_directories(folder);
  fs::copy_file(program, folder / "tessivo.exe", fs::copy_options::overwrite_existing);
  if (with_loader) {
    fs::copy_file(kFakeLoader, folder / "WebView2Loader.dll", fs::copy_options::overwrite_existing);
  }
  return folder / "tessivo.exe";
}

// The fake's log, one JSON value a line; none while it has not been written.
inline std::vector<nlohmann::json> read_fake_log(const std::filesystem::path& path) {
  std::vector<nlohmann::json> lines;
  if (!std::filesystem::exists(path)) return lines;
  const std::string text = test::read_file(path);
  for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos;
       start = end + 1) {
    lines.push_back(nlohmann::json::parse(text.substr(start, end - start), nullptr, false));
  }
  return lines;
}

// A command to the fake inside the program; whether it was carried out.
inline bool command_fake(const Process& program, const nlohmann::json& what) {
  const HWND fake = program.find_window(L"Tessivo.fake-webview");
  if (!fake) return false;
  const std::string text = what.dump();
  COPYDATASTRUCT data{1, DWORD(text.size()), const_cast<char*>(text.data())};
  DWORD_PTR answer = 0;
  SendMessageTimeoutW(fake, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG,
                      10000, &answer);
  return answer == 1;
}

// What a failed test shows: the fake's log and the program's error stream.
inline std::string fake_failure_report(const std::filesystem::path& log, const Process& program) {
  return "the fake's log:\n" +
         (std::filesystem::exists(log) ? test::read_file(log) : std::string("(none)")) +
         "\nthe program's error stream:\n" + program.error_output();
}

}  // namespace tessivo::e2e
