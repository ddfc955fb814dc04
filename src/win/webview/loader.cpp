#include "win/webview/loader.h"

#include <array>
#include <optional>

#include "win/base/handles.h"

namespace tessivo::win {
namespace {

constexpr wchar_t kLoaderLibrary[] = L"WebView2Loader.dll";
constexpr char kLoaderEntry[] = "CreateCoreWebView2EnvironmentWithOptions";
constexpr char kRuntimeEntry[] = "CreateWebViewEnvironmentWithOptionsInternal";
constexpr int kInstalledRuntime = 0;

std::optional<std::array<unsigned long, 4>> parse_version(std::wstring_view text) {
  std::array<unsigned long, 4> parts{};
  std::size_t count = 0;
  std::size_t pos = 0;
  for (;;) {
    if (count == parts.size() || pos >= text.size() || text[pos] < L'0' || text[pos] > L'9') {
      return std::nullopt;
    }
    unsigned long value = 0;
    while (pos < text.size() && text[pos] >= L'0' && text[pos] <= L'9') {
      if (value > 1'000'000'000) return std::nullopt;
      value = value * 10 + (text[pos++] - L'0');
    }
    parts[count++] = value;
    if (pos == text.size()) return parts;
    if (text[pos++] != L'.') return std::nullopt;
  }
}

std::filesystem::path program_folder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
    if (n == 0) return {};
    if (n < path.size()) {
      path.resize(n);
      return std::filesystem::path(path).parent_path();
    }
    path.resize(path.size() * 2);
  }
}

bool is_file(const std::filesystem::path& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::optional<std::wstring> string_value(HKEY key, const wchar_t* name) {
  DWORD type = 0, size = 0;
  if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
      type != REG_SZ || size < sizeof(wchar_t)) {
    return std::nullopt;
  }
  std::wstring value(size / sizeof(wchar_t), L'\0');
  if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &size) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  value.resize(size / sizeof(wchar_t));
  while (!value.empty() && value.back() == L'\0') value.pop_back();
  return value;
}

// The runtime's library named by the client key under `root`, when the entry names a version
// new enough and the library is there.
std::optional<std::filesystem::path> registered_runtime(HKEY root, REGSAM view) {
  UniqueKey key;
  if (RegOpenKeyExW(root, kRuntimeClientKey, 0, KEY_QUERY_VALUE | view, key.put()) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  const auto version = string_value(key.get(), L"pv");
  const auto location = string_value(key.get(), L"location");
  if (!version || !location || location->empty() ||
      !runtime_version_at_least(*version, kLeastRuntimeVersion)) {
    return std::nullopt;
  }
  std::filesystem::path library = runtime_library_path(*location, *version);
  if (!is_file(library)) return std::nullopt;
  return library;
}

// The entry point `name` of a library just loaded; the library goes again without it.
template <typename Entry>
HRESULT take_entry(HMODULE library, const char* name, Entry& entry) {
  if (!library) return HRESULT_FROM_WIN32(GetLastError());
  entry = reinterpret_cast<Entry>(reinterpret_cast<void*>(GetProcAddress(library, name)));
  if (entry) return S_OK;
  FreeLibrary(library);
  return HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);
}

}  // namespace

bool runtime_version_at_least(std::wstring_view version, std::wstring_view least) {
  const auto have = parse_version(version);
  const auto need = parse_version(least);
  return have && need && *have >= *need;
}

std::filesystem::path runtime_library_path(const std::filesystem::path& location,
                                           std::wstring_view version) {
  return location / std::wstring(version) / L"EBWebView" / L"x64" / L"EmbeddedBrowserWebView.dll";
}

HRESULT WebViewLoader::load() {
  if (beside_program_ && is_file(program_folder() / kLoaderLibrary)) {
    // Never the current folder: only the program's own and the system's.
    HMODULE library =
        LoadLibraryExW(kLoaderLibrary, nullptr,
                       LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!library) return HRESULT_FROM_WIN32(GetLastError());
    loader_entry_ = reinterpret_cast<LoaderEntry>(
        reinterpret_cast<void*>(GetProcAddress(library, kLoaderEntry)));
    if (!loader_entry_) {
      FreeLibrary(library);
      return HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);
    }
    return S_OK;
  }
  std::optional<std::filesystem::path> runtime =
      registered_runtime(HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY);
  if (!runtime) runtime = registered_runtime(HKEY_CURRENT_USER, 0);
  if (!runtime) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  return take_entry(LoadLibraryExW(runtime->c_str(), nullptr,
                                   LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32),
                    kRuntimeEntry, runtime_entry_);
}

HRESULT WebViewLoader::create_environment(
    const wchar_t* user_data, wv2::ICoreWebView2EnvironmentOptions* options,
    wv2::ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
  if (!loader_entry_ && !runtime_entry_) {
    if (const HRESULT loaded = load(); FAILED(loaded)) return loaded;
  }
  if (loader_entry_) return loader_entry_(nullptr, user_data, options, handler);
  return runtime_entry_(true, kInstalledRuntime, user_data, options, handler);
}

}  // namespace tessivo::win
