#pragma once
// Whether anyone is signed in to Google in the browser profile, read from the cookies of
// Google's search site.

#include <functional>
#include <vector>

#include "win/webview/webview2.h"

namespace tessivo::win {

using SignInAnswer = std::function<void(bool signed_in)>;

void request_google_cookies(wv2::ICoreWebView2Controller* controller, SignInAnswer answer);
// The answers that waited for a controller, in the order asked; none wait afterwards.
std::vector<SignInAnswer> take_sign_in_queries();

}  // namespace tessivo::win
