#pragma once
// DWM window attributes that MinGW's dwmapi.h does not name.

#include <windows.h>
#include <dwmapi.h>

namespace tessivo::win {

inline constexpr DWORD kDwmUseImmersiveDarkMode = 20;
inline constexpr DWORD kDwmWindowCornerPreference = 33;

}  // namespace tessivo::win
