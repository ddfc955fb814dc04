#include "win/http/http.h"

#include <windows.h>
#include <winhttp.h>

#include "base/unique.h"
#include "update/version.h"
#include "win/base/text.h"

namespace tessivo::win {
namespace {

struct InternetTraits {
  using type = HINTERNET;
  static type invalid() { return nullptr; }
  static void close(type h) { WinHttpCloseHandle(h); }
};
using UniqueInternet = Unique<InternetTraits>;

// The three handles, closed request first, then the connection, then the session.
struct Transfer {
  UniqueInternet session;
  UniqueInternet connection;
  UniqueInternet request;
  ~Transfer() {
    request.reset();
    connection.reset();
    session.reset();
  }
};

struct Address {
  std::wstring host;
  std::wstring path;  // the path followed by the query
  INTERNET_PORT port = INTERNET_DEFAULT_HTTPS_PORT;
};

std::optional<Address> crack(const std::wstring& url) {
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof parts;
  parts.dwHostNameLength = static_cast<DWORD>(-1);
  parts.dwUrlPathLength = static_cast<DWORD>(-1);
  parts.dwExtraInfoLength = static_cast<DWORD>(-1);
  if (!WinHttpCrackUrl(url.c_str(), 0, 0, &parts) || parts.nScheme != INTERNET_SCHEME_HTTPS) {
    return std::nullopt;
  }
  Address address;
  address.host.assign(parts.lpszHostName, parts.dwHostNameLength);
  address.path.assign(parts.lpszUrlPath, parts.dwUrlPathLength);
  address.path.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
  address.port = parts.nPort;
  return address;
}

// The Content-Length header, when the response has one (a chunked one has not).
std::optional<std::uint64_t> content_length(HINTERNET request) {
  wchar_t text[32] = L"";
  DWORD size = sizeof text;
  if (!WinHttpQueryHeaders(request, WINHTTP_QUERY_CONTENT_LENGTH, WINHTTP_HEADER_NAME_BY_INDEX,
                           text, &size, WINHTTP_NO_HEADER_INDEX)) {
    return std::nullopt;
  }
  return parse_content_length(narrow(std::wstring_view(text, size / sizeof(wchar_t))));
}

// The text of a response header, when the response has it.
std::optional<std::wstring> header_text(HINTERNET request, DWORD which) {
  DWORD size = 0;
  WinHttpQueryHeaders(request, which, WINHTTP_HEADER_NAME_BY_INDEX, WINHTTP_NO_OUTPUT_BUFFER, &size,
                      WINHTTP_NO_HEADER_INDEX);
  if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0) return std::nullopt;
  std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
  if (!WinHttpQueryHeaders(request, which, WINHTTP_HEADER_NAME_BY_INDEX, text.data(), &size,
                           WINHTTP_NO_HEADER_INDEX)) {
    return std::nullopt;
  }
  text.resize(size / sizeof(wchar_t));
  return text;
}

enum class Asked : std::uint8_t { Answered, Network, Server };

// One request on a new connection to `address`, up to the answer's status. WinHTTP follows
// no redirect itself: under Wine it follows one from https to http.
Asked ask(Transfer& t, const Address& address, const std::optional<std::string>& range,
          DWORD& status) {
  t.request.reset();
  t.connection.reset(WinHttpConnect(t.session.get(), address.host.c_str(), address.port, 0));
  if (!t.connection) return Asked::Network;
  t.request.reset(WinHttpOpenRequest(t.connection.get(), L"GET", address.path.c_str(), nullptr,
                                     WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                     WINHTTP_FLAG_SECURE));
  if (!t.request) return Asked::Network;
  DWORD never = WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
  if (!WinHttpSetOption(t.request.get(), WINHTTP_OPTION_REDIRECT_POLICY, &never, sizeof never)) {
    return Asked::Network;
  }
  const std::wstring header = range ? wide(*range) : std::wstring();
  const BOOL sent =
      range ? WinHttpSendRequest(t.request.get(), header.c_str(), static_cast<DWORD>(-1),
                                 WINHTTP_NO_REQUEST_DATA, 0, 0, 0)
            : WinHttpSendRequest(t.request.get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0,
                                 WINHTTP_NO_REQUEST_DATA, 0, 0, 0);
  if (!sent || !WinHttpReceiveResponse(t.request.get(), nullptr)) return Asked::Network;
  DWORD size = sizeof status;
  if (!WinHttpQueryHeaders(t.request.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                           WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX)) {
    return Asked::Server;
  }
  return Asked::Answered;
}

}  // namespace

std::wstring http_user_agent() { return L"Tessivo/" + wide(version_text(current_version())); }

HttpOutcome http_get_raw(const HttpRequest& request, const RawSink& sink) {
  auto address = crack(wide(request.url));
  if (!address || !range_is_valid(request)) return HttpOutcome::Server;

  Transfer t;
  t.session.reset(WinHttpOpen(http_user_agent().c_str(), WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY,
                              WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
  if (!t.session) return HttpOutcome::Network;
  WinHttpSetTimeouts(t.session.get(), 10000, 10000, 15000, 20000);

  // Redirects are followed here, https only and a few at most, each with the same range.
  const auto range = range_header(request);
  std::string url = request.url;
  DWORD status = 0;
  for (int hop = 0;; ++hop) {
    switch (ask(t, *address, range, status)) {
      case Asked::Network:
        return HttpOutcome::Network;
      case Asked::Server:
        return HttpOutcome::Server;
      case Asked::Answered:
        break;
    }
    if (!is_redirect_status(status)) break;
    const auto location = header_text(t.request.get(), WINHTTP_QUERY_LOCATION);
    const auto next = location ? redirect_target(url, narrow(*location)) : std::nullopt;
    if (hop == kHttpMaxRedirects || !next) return HttpOutcome::Server;
    url = *next;
    address = crack(wide(url));
    if (!address) return HttpOutcome::Server;
  }
  const auto announced = content_length(t.request.get());
  const auto read = [&](std::span<std::uint8_t> buffer) -> std::optional<std::size_t> {
    DWORD count = 0;
    // Under Wine a receive time-out fails here with WSAETIMEDOUT (10060) rather than
    // ERROR_WINHTTP_TIMEOUT; either way the connection is lost.
    if (!WinHttpReadData(t.request.get(), buffer.data(), static_cast<DWORD>(buffer.size()),
                         &count)) {
      return std::nullopt;
    }
    return count;
  };
  return receive_body(request, status, announced, read, sink,
                      [] { return std::chrono::steady_clock::now(); });
}

}  // namespace tessivo::win
