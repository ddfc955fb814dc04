#pragma once
// One HTTPS GET through WinHTTP, synchronously on the calling worker thread (never the UI
// thread), handing the body to a sink chunk by chunk.

#include "http/http.h"

namespace tessivo::win {

// The transfer itself; the sink answers false to stop it.
HttpOutcome http_get_raw(const HttpRequest& request, const RawSink& sink);

// Success when the whole body, or the whole requested range, went to the sink.
template <typename E>
HttpResult<E> http_get(const HttpRequest& request, const HttpSink<E>& sink) {
  return run_with_sink<E>(http_get_raw, request, sink);
}

// "Tessivo/" and the program's version.
std::wstring http_user_agent();

}  // namespace tessivo::win
