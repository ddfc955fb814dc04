#pragma once
// The Wine tiers' stand-in browser, as tests see it. scripts/wine-env registers
// tests/tools/win/record_arguments.exe as the prefix's http and https command, so whatever
// opens a web address records it instead of starting a browser. A BrowserLog gives a test
// the addresses opened while it lives; a SchemeCommand puts another command in place for
// one test and the old one back afterwards.
#include <windows.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "test_support.h"
#include "win/base/handles.h"

namespace tessivo::test {

// Sends the stand-in's records to a fresh file of this test while it lives. Programs started
// meanwhile (a shell_open's browser, tessivo.exe under test) inherit it.
class BrowserLog {
 public:
  BrowserLog() : path_(fresh_dir() / "browser-opened.log") {
    SetEnvironmentVariableW(L"TESSIVO_BROWSER_LOG", windows_form().c_str());
  }
  ~BrowserLog() { SetEnvironmentVariableW(L"TESSIVO_BROWSER_LOG", nullptr); }
  BrowserLog(const BrowserLog&) = delete;
  BrowserLog& operator=(const BrowserLog&) = delete;

  // Each opening's arguments (tab-separated; normally the address alone), oldest first.
  std::vector<std::string> openings() const {
    std::vector<std::string> lines;
    if (!std::filesystem::exists(path_)) return lines;
    const std::string text = read_file(path_);
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
      lines.push_back(text.substr(start, end - start));
    }
    return lines;
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::wstring windows_form() const {
    std::wstring s = path_.native();
    for (wchar_t& c : s) {
      if (c == L'/') c = L'\\';
    }
    return s;
  }
  std::filesystem::path path_;
};

// Another open command for a scheme's addresses during one test. Wine 8 reads classes only
// from the machine's part of the registry (its HKEY_CLASSES_ROOT has no per-user layer), so
// the command goes there, in the test's own prefix, and the old one comes back.
class SchemeCommand {
 public:
  SchemeCommand(const std::wstring& scheme, const std::wstring& command) {
    const std::wstring key = scheme + L"\\shell\\open\\command";
    RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr,
                    key_.put(), nullptr);
    wchar_t old[2048];
    DWORD size = sizeof old;
    if (RegQueryValueExW(key_.get(), nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(old),
                         &size) == ERROR_SUCCESS &&
        size >= 2) {
      old_ = std::wstring(old, size / 2 - 1);
    }
    set(command);
  }
  ~SchemeCommand() {
    if (old_) {
      set(*old_);
    } else {
      RegDeleteValueW(key_.get(), nullptr);
    }
  }
  SchemeCommand(const SchemeCommand&) = delete;
  SchemeCommand& operator=(const SchemeCommand&) = delete;

 private:
  void set(const std::wstring& value) {
    RegSetValueExW(key_.get(), nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * 2));
  }
  win::UniqueKey key_;
  std::optional<std::wstring> old_;
};

}  // namespace tessivo::test
