#pragma once
// The stand-in WebView2Loader.dll beside a copy of tessivo.exe in a test's sandbox: the copy,
// the fake's JSON-lines log, and the commands a test sends to the fake inside the program.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "../support/test_support.h"
#include "../support/win_screen.h"
#include "harness.h"
#include "settings/file_text.h"
#include "settings/settings.h"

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

// The messages posted to the page of the program's window of that class, parsed.
inline std::vector<nlohmann::json> posted_to(const std::filesystem::path& log,
                                             std::string_view window_class) {
  std::vector<nlohmann::json> out;
  for (const nlohmann::json& line : read_fake_log(log)) {
    if (line.value("call", "") == "PostWebMessageAsJson" &&
        line.value("class", "") == window_class) {
      out.push_back(nlohmann::json::parse(line.value("detail", ""), nullptr, false));
    }
  }
  return out;
}

// The page of the window of that class sends `message`; unless no answer is awaited, the
// next message posted back within the time.
inline std::optional<nlohmann::json> page_window_says(
    const Process& program, const std::filesystem::path& log, const std::string& window_class,
    const nlohmann::json& message, bool answered = true,
    std::chrono::milliseconds within = std::chrono::seconds(10)) {
  const std::size_t before = posted_to(log, window_class).size();
  if (!command_fake(program,
                    {{"command", "message"}, {"class", window_class}, {"text", message.dump()}})) {
    ADD_FAILURE() << "the fake did not take " << message;
    return std::nullopt;
  }
  if (!answered) return std::nullopt;
  std::vector<nlohmann::json> now;
  if (!test::pump_until([&] { return (now = posted_to(log, window_class)).size() > before; },
                        within)) {
    return std::nullopt;
  }
  return now[before];
}

// Whether Print Screen alone is nobody's: it is taken a moment and let go again.
inline bool can_register_print_screen() {
  if (!RegisterHotKey(nullptr, 77, 0, VK_SNAPSHOT)) return false;
  UnregisterHotKey(nullptr, 77);
  return true;
}

// What a failed test shows: the fake's log and the program's error stream.
inline std::string fake_failure_report(const std::filesystem::path& log, const Process& program) {
  return "the fake's log:\n" +
         (std::filesystem::exists(log) ? test::read_file(log) : std::string("(none)")) +
         "\nthe program's error stream:\n" + program.error_output();
}

// tessivo.exe started for one test, with a settings file that reaches nothing outside (no
// model downloads, no update checks) and the fake's log in the sandbox; closed at the end.
class FakeLoaderProgram : public ::testing::Test {
 protected:
  std::filesystem::path settings_file() const { return box_.appdata / "Tessivo" / "settings.toml"; }
  std::filesystem::path log_path() const { return (box_.root / "webview.log").make_preferred(); }

  // With the fake loader beside a copy of the program, or the program alone.
  void start(bool with_loader, std::vector<std::wstring> arguments = {}) {
    Settings settings = Settings::default_for(0);
    settings.privacy_filter = false;
    settings.autoupdate = false;
    std::filesystem::create_directories(box_.appdata / "Tessivo");
    test::write_file(settings_file(), settings_file_text(settings));
    const std::filesystem::path program =
        with_loader ? copy_program(box_, true) : std::filesystem::path(TESSIVO_PROGRAM);
    StartOptions options;
    options.arguments = std::move(arguments);
    options.environment[L"TESSIVO_FAKE_WEBVIEW_LOG"] = log_path().native();
    auto ready = start_ready_program(program, box_, options);
    ASSERT_TRUE(ready) << ready.error().text();
    program_ = std::move(ready->process);
    main_ = ready->main;
    overlay_ = ready->overlay;
  }

  void TearDown() override {
    if (!program_) return;
    if (HasFailure()) ADD_FAILURE() << fake_failure_report(log_path(), *program_);
    ASSERT_TRUE(PostMessageW(main_, WM_CLOSE, 0, 0));
    EXPECT_EQ(program_->wait_for_exit(std::chrono::seconds(30)), std::optional<DWORD>(0))
        << program_->error_output();
  }

  Sandbox box_ = Sandbox::create();
  std::unique_ptr<Process> program_;
  HWND main_ = nullptr;
  HWND overlay_ = nullptr;
};

}  // namespace tessivo::e2e
