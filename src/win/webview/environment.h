#pragma once
// The creation of the one WebView2 environment: its options and the factory that starts it.
// The factory is the one seam where tests put a fake WebView2 in place of the real one.

#include <windows.h>
#include <wrl/client.h>

#include <functional>
#include <string>
#include <string_view>

#include "win/webview/webview2.h"

namespace tessivo::win {

// Keep hidden and covered web views running their timers and rendering at full speed.
inline constexpr wchar_t kBrowserArguments[] =
    L"--disable-background-timer-throttling --disable-renderer-backgrounding "
    L"--disable-backgrounding-occluded-windows --disable-features=CalculateNativeWinOcclusion";

// An options object with these additional browser arguments and the WebView2 defaults
// otherwise (no language, no single sign-on, the runtime version the program needs).
Microsoft::WRL::ComPtr<wv2::ICoreWebView2EnvironmentOptions> make_environment_options(
    std::wstring_view browser_arguments);

// Starts creating the environment with no browser folder: `user_data` is the NUL-terminated
// user-data folder. The completion reaches `handler` later through the message loop; a
// failure returned is the immediate one.
using EnvironmentFactory = std::function<HRESULT(
    const wchar_t* user_data, wv2::ICoreWebView2EnvironmentOptions* options,
    wv2::ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler)>;

HRESULT create_webview_environment(
    const wchar_t* user_data, wv2::ICoreWebView2EnvironmentOptions* options,
    wv2::ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler);

// Puts another factory in place (an empty one restores our own loader); the previous one is
// handed back.
EnvironmentFactory set_environment_factory(EnvironmentFactory factory);

}  // namespace tessivo::win
