#include "win/base/error.h"

#include "win/base/text.h"

namespace tessivo::win {

std::string system_message(DWORD code) {
  wchar_t* buffer = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::string text;
  if (length != 0 && buffer) text = narrow(std::wstring_view(buffer, length));
  if (buffer) LocalFree(buffer);
  return std::string(trim_system_message(text));
}

Error os_error(DWORD code) { return Error::os(code, system_message(code)); }

Error last_os_error() { return os_error(GetLastError()); }

Error hresult_error(HRESULT hr) {
  // FACILITY_WIN32 codes carry a Windows error whose message the system knows by its code.
  return Error::platform(hr, system_message(static_cast<DWORD>(hr)));
}

std::string window_failure_text(const Error& error) {
  if (error.kind() == Error::Kind::Platform) {
    if (std::string message = system_message(error.code()); !message.empty()) return message;
  }
  return error.text();
}

}  // namespace tessivo::win
