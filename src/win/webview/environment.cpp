#include "win/webview/environment.h"

#include <new>
#include <utility>

#include "win/base/com_object.h"
#include "win/webview/co_string.h"
#include "win/webview/loader.h"

namespace tessivo::win {
namespace {

HRESULT copy_out(const std::wstring& text, LPWSTR* out) { return copy_to_co_string(text, out); }

class EnvironmentOptions final : public ComObject<wv2::ICoreWebView2EnvironmentOptions> {
 public:
  explicit EnvironmentOptions(std::wstring_view arguments) : arguments_(arguments) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    return query(riid, object, {wv2::ICoreWebView2EnvironmentOptions::iid});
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
  ~EnvironmentOptions() override = default;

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
