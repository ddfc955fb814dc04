// ctest: desktop
// Our own loader finding an installed runtime through its registry entries, here the fake
// WebView2 DLL in a runtime folder of this test, registered in the test prefix and removed
// afterwards.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "../support/test_support.h"
#include "../support/win_screen.h"
#include "shell_fixtures.h"
#include "win/base/com_handler.h"
#include "win/base/handles.h"
#include "win/base/text.h"
#include "win/webview/environment.h"
#include "win/webview/loader.h"

namespace tessivo::win {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path kFakeDll =
    fs::path(TESSIVO_BINARY_DIR) / "tests" / "fake-webview" / "WebView2Loader.dll";
const fs::path kOtherDll =
    fs::path(TESSIVO_BINARY_DIR) / "tests" / "fake_ocr.dll";  // no entry point

TEST(RuntimeVersion, ComparedNumberByNumber) {
  const struct {
    const wchar_t* version;
    bool enough;
  } cases[] = {
      {L"102.0.1245.22", true},    {L"102.0.1245.23", true},
      {L"131.0.2903.112", true},   {L"102.0.1245.9", false},
      {L"101.0.9999.99", false},   {L"1000", true},
      {L"102.0.1245", false},      {L"", false},
      {L"102.0.x.1", false},       {L"102..1245.22", false},
      {L"102.0.1245.22.1", false}, {L"-1.0.0.0", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(runtime_version_at_least(c.version, kLeastRuntimeVersion), c.enough)
        << narrow(c.version);
  }
}

// A registered runtime: its entry under one root, and its folder.
class Registered {
 public:
  Registered(HKEY root, REGSAM view, const std::wstring& version, const fs::path& location)
      : root_(root), view_(view) {
    UniqueKey key;
    RegCreateKeyExW(root, kRuntimeClientKey, 0, nullptr, 0, KEY_SET_VALUE | view, nullptr,
                    key.put(), nullptr);
    set(key.get(), L"pv", version);
    set(key.get(), L"location", location.native());
  }
  ~Registered() { RegDeleteKeyExW(root_, kRuntimeClientKey, view_, 0); }
  Registered(const Registered&) = delete;
  Registered& operator=(const Registered&) = delete;

 private:
  static void set(HKEY key, const wchar_t* name, const std::wstring& value) {
    RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   DWORD((value.size() + 1) * sizeof(wchar_t)));
  }
  HKEY root_;
  REGSAM view_;
};

class Loader : public ::testing::Test {
 protected:
  // A runtime folder holding `library` as the runtime's DLL of `version`.
  fs::path runtime_folder(const std::string& name, const std::wstring& version,
                          const fs::path& library) {
    const fs::path location = test::windows_path(dir_ / name);
    const fs::path target = runtime_library_path(location, version);
    fs::create_directories(target.parent_path());
    fs::copy_file(library, target, fs::copy_options::overwrite_existing);
    return location;
  }

  struct Outcome {
    HRESULT started = E_FAIL;
    bool created = false;
  };
  Outcome start(WebViewLoader& loader) {
    Outcome outcome;
    auto handler =
        make_com_handler<wv2::ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>(
            wv2::ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler::iid,
            [&outcome](HRESULT result, wv2::ICoreWebView2Environment* environment) {
              outcome.created = SUCCEEDED(result) && environment;
              return S_OK;
            });
    const auto options = make_environment_options(kBrowserArguments);
    outcome.started = loader.create_environment(L"C:\\data", options.Get(), handler.Get());
    if (SUCCEEDED(outcome.started)) test::pump_until([&] { return outcome.created; }, 10s);
    return outcome;
  }
  std::vector<nlohmann::json> log_lines() const {
    std::vector<nlohmann::json> lines;
    if (!fs::exists(log_)) return lines;
    const std::string text = test::read_file(log_);
    for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos;
         start = end + 1) {
      lines.push_back(nlohmann::json::parse(text.substr(start, end - start)));
    }
    return lines;
  }

  fs::path dir_ = test::fresh_dir();
  fs::path log_ = test::windows_path(dir_ / "webview.log");
  test::ScopedVariable log_variable_{L"TESSIVO_FAKE_WEBVIEW_LOG", log_.native()};
};

TEST_F(Loader, APerUserRuntimeIsFoundAndItsEntryPointCreatesTheEnvironment) {
  ASSERT_TRUE(fs::exists(kFakeDll)) << kFakeDll;
  const std::wstring version = L"130.0.2849.80";
  const fs::path location = runtime_folder("user", version, kFakeDll);
  Registered entry(HKEY_CURRENT_USER, 0, version, location);
  WebViewLoader loader;  // this test's folder holds no WebView2Loader.dll
  const Outcome outcome = start(loader);
  EXPECT_EQ(outcome.started, S_OK);
  EXPECT_TRUE(outcome.created);
  const auto lines = log_lines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], (nlohmann::json{{"entry", "runtime"}, {"check", true}, {"kind", 0}}));
  EXPECT_EQ(lines[1]["call"], "CreateCoreWebView2EnvironmentWithOptions");
  EXPECT_EQ(lines[1]["detail"], "C:\\data | " + narrow(kBrowserArguments));
  EXPECT_NE(GetModuleHandleW(runtime_library_path(location, version).c_str()), nullptr);
  // Loaded once: a second creation uses the same entry point.
  EXPECT_EQ(start(loader).started, S_OK);
}

TEST_F(Loader, ThePerMachineRuntimeComesFirst) {
  const std::wstring version = L"131.0.2903.70";
  const fs::path machine = runtime_folder("machine", version, kFakeDll);
  const fs::path user = runtime_folder("user", version, kFakeDll);
  Registered machine_entry(HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY, version, machine);
  Registered user_entry(HKEY_CURRENT_USER, 0, version, user);
  WebViewLoader loader;
  EXPECT_TRUE(start(loader).created);
  EXPECT_NE(GetModuleHandleW(runtime_library_path(machine, version).c_str()), nullptr);
  EXPECT_EQ(GetModuleHandleW(runtime_library_path(user, version).c_str()), nullptr);
}

TEST_F(Loader, AMissingOldOrBrokenRuntimeFailsAtOnce) {
  const HRESULT absent = HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  const struct {
    const char* name;
    std::wstring registered;  // the version in the entry, none: no entry
    std::wstring installed;   // the version folder that exists
    fs::path library;
    HRESULT expected;
  } cases[] = {
      {"no entry", L"", L"130.0.1.1", kFakeDll, absent},
      {"the folder is missing", L"130.0.1.1", L"", kFakeDll, absent},
      {"too old", L"101.0.1210.39", L"101.0.1210.39", kFakeDll, absent},
      {"no version", L"latest", L"latest", kFakeDll, absent},
      {"no entry point", L"130.0.1.1", L"130.0.1.1", kOtherDll,
       HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND)},
  };
  int n = 0;
  for (const auto& c : cases) {
    fs::path location = test::windows_path(dir_ / ("empty" + std::to_string(n++)));
    if (!c.installed.empty())
      location = runtime_folder("case" + std::to_string(n), c.installed, c.library);
    std::optional<Registered> entry;
    if (!c.registered.empty()) entry.emplace(HKEY_CURRENT_USER, 0, c.registered, location);
    WebViewLoader loader;
    EXPECT_EQ(start(loader).started, c.expected) << c.name;
  }
  EXPECT_TRUE(log_lines().empty());
}

}  // namespace
}  // namespace tessivo::win
