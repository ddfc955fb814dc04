#pragma once
// Error values from Windows error codes and HRESULTs, with the system's own messages.

#include <windows.h>

#include <string>

#include "base/error.h"

namespace tessivo::win {

// The system's message for a Windows error code or an HRESULT, without the line break;
// empty when the system has none.
std::string system_message(DWORD code);

Error os_error(DWORD code);
Error last_os_error();
Error hresult_error(HRESULT hr);

// An error as a notice that a window did not open gives it: a platform error's message alone
// (its code only when the system has no message), anything else as its text.
std::string window_failure_text(const Error& error);

}  // namespace tessivo::win
