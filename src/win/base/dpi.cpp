#include "win/base/dpi.h"

#include <shellscalingapi.h>

namespace tessivo::win {
namespace {

// shcore.dll is not linked: its GetDpiForMonitor is looked up once and the module stays loaded.
using DpiForMonitor = decltype(&GetDpiForMonitor);

DpiForMonitor dpi_for_monitor() {
  static const DpiForMonitor function = [] {
    const HMODULE shcore = LoadLibraryExW(L"shcore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!shcore) return DpiForMonitor{};
    const FARPROC address = GetProcAddress(shcore, "GetDpiForMonitor");
    return reinterpret_cast<DpiForMonitor>(reinterpret_cast<void (*)()>(address));
  }();
  return function;
}

}  // namespace

UINT effective_monitor_dpi(HMONITOR monitor) {
  UINT dpi_x = 96;
  UINT dpi_y = 96;
  if (const DpiForMonitor get_dpi = dpi_for_monitor()) {
    if (FAILED(get_dpi(monitor, MDT_EFFECTIVE_DPI, &dpi_x, &dpi_y))) dpi_x = 96;
  }
  return dpi_x;
}

}  // namespace tessivo::win
