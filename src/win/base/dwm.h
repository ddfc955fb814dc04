#pragma once
// DWM window attributes that MinGW's dwmapi.h does not name.

#include <dwmapi.h>
#include <windows.h>

namespace tessivo::win {

inline constexpr DWORD kDwmUseImmersiveDarkMode = 20;
inline constexpr DWORD kDwmWindowCornerPreference = 33;
inline constexpr DWORD kDwmBorderColor = 34;
inline constexpr DWORD kDwmCornerRound = 2;  // DWMWCP_ROUND

}  // namespace tessivo::win
