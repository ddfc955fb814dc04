#pragma once
// Our own loader in place of Microsoft's: it starts the creation of a WebView2 environment
// through WebView2Loader.dll in the program's own folder when one is there, else through the
// installed WebView2 runtime itself, found by its registry entries (the stable runtime's
// client key, per machine and then per user: its version "pv" and its folder "location"),
// whose EBWebView\x64\EmbeddedBrowserWebView.dll is loaded by its absolute path. Either
// library is loaded once and kept for the life of the process.

#include <windows.h>

#include <filesystem>
#include <string>

#include "win/webview/webview2.h"

namespace tessivo::win {

// The oldest runtime that has every interface the program declares.
inline constexpr wchar_t kLeastRuntimeVersion[] = L"102.0.1245.22";

// Under HKEY_LOCAL_MACHINE in the 32-bit view (where the runtime's updater writes it), then
// under HKEY_CURRENT_USER.
inline constexpr wchar_t kRuntimeClientKey[] =
    L"Software\\Microsoft\\EdgeUpdate\\Clients\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";

// Whether the dotted version (up to four numbers) is `least` or newer; false for text that is
// no such version.
bool runtime_version_at_least(std::wstring_view version, std::wstring_view least);

// The runtime's library for an installed runtime's folder and version.
std::filesystem::path runtime_library_path(const std::filesystem::path& location,
                                           std::wstring_view version);

class WebViewLoader {
 public:
  // `beside_program`: look for WebView2Loader.dll in the program's folder first.
  explicit WebViewLoader(bool beside_program = true) : beside_program_(beside_program) {}

  // CreateCoreWebView2EnvironmentWithOptions with no browser folder: the completion arrives
  // at `handler` later. A failure to find or load the runtime, a runtime older than
  // kLeastRuntimeVersion, or a library without its entry point is returned at once.
  HRESULT create_environment(
      const wchar_t* user_data, wv2::ICoreWebView2EnvironmentOptions* options,
      wv2::ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler);

 private:
  using LoaderEntry = HRESULT(STDMETHODCALLTYPE*)(
      PCWSTR browser_folder, PCWSTR user_data, wv2::ICoreWebView2EnvironmentOptions* options,
      wv2::ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler);
  using RuntimeEntry = HRESULT(STDMETHODCALLTYPE*)(
      bool check_running_instance, int runtime_kind, PCWSTR user_data, IUnknown* options,
      wv2::ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler);

  HRESULT load();

  bool beside_program_;
  LoaderEntry loader_entry_ = nullptr;
  RuntimeEntry runtime_entry_ = nullptr;
};

}  // namespace tessivo::win
