#include "win/webview/environment.h"

#include <atomic>
#include <cstring>
#include <new>
#include <utility>

#include "win/webview/loader.h"

namespace tessivo::win {
namespace {

// A copy for the caller, who frees it with CoTaskMemFree.
HRESULT copy_out(const std::wstring& text, LPWSTR* out) {
  if (!out) return E_POINTER;
  const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  *out = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
  if (!*out) return E_OUTOFMEMORY;
  std::memcpy(*out, text.c_str(), bytes);
  return S_OK;
}

class EnvironmentOptions final : public wv2::ICoreWebView2EnvironmentOptions {
 public:
  explicit EnvironmentOptions(std::wstring_view arguments) : arguments_(arguments) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    if (riid == __uuidof(IUnknown) || riid == wv2::ICoreWebView2EnvironmentOptions::iid) {
      *object = static_cast<wv2::ICoreWebView2EnvironmentOptions*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

  HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* value) override {
    return copy_out(arguments_, value);
  }
  HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR value) override {
    return store(arguments_, value);
  }
  HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* value) override {
    return copy_out(language_, value);
  }
  HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR value) override { return store(language_, value); }
  HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* value) override {
    return copy_out(target_version_, value);
  }
  HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR value) override {
    return store(target_version_, value);
  }
  HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* allow) override {
    if (!allow) return E_POINTER;
    *allow = single_sign_on_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL allow) override {
    single_sign_on_ = allow;
    return S_OK;
  }

 private:
  ~EnvironmentOptions() = default;

  static HRESULT store(std::wstring& field, LPCWSTR value) {
    try {
      field = value ? value : L"";
      return S_OK;
    } catch (...) {
      return E_OUTOFMEMORY;
    }
  }

  std::wstring arguments_;
  std::wstring language_;
  std::wstring target_version_ = kLeastRuntimeVersion;
  BOOL single_sign_on_ = FALSE;
  std::atomic<ULONG> references_{1};
};

HRESULT our_loader(const wchar_t* user_data, wv2::ICoreWebView2EnvironmentOptions* options,
                   wv2::ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
  static WebViewLoader loader;  // UI thread only
  return loader.create_environment(user_data, options, handler);
}

EnvironmentFactory& factory() {
  static EnvironmentFactory current = our_loader;
  return current;
}

}  // namespace

Microsoft::WRL::ComPtr<wv2::ICoreWebView2EnvironmentOptions> make_environment_options(
    std::wstring_view browser_arguments) {
  Microsoft::WRL::ComPtr<wv2::ICoreWebView2EnvironmentOptions> options;
  try {
    // Takes over the first reference: MinGW's ComPtr::Attach would add another.
    *options.GetAddressOf() = new EnvironmentOptions(browser_arguments);
  } catch (...) {
  }
  return options;
}

HRESULT create_webview_environment(
    const wchar_t* user_data, wv2::ICoreWebView2EnvironmentOptions* options,
    wv2::ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
  return factory()(user_data, options, handler);
}

EnvironmentFactory set_environment_factory(EnvironmentFactory replacement) {
  if (!replacement) replacement = our_loader;
  return std::exchange(factory(), std::move(replacement));
}

}  // namespace tessivo::win
