#pragma once
// Owners of the Windows resource kinds, one Traits each (see base/unique.h).

#include <windows.h>

#include "base/unique.h"

namespace tessivo::win {

struct HandleTraits {  // events, mutexes, threads, processes: null when absent
  using type = HANDLE;
  static type invalid() { return nullptr; }
  static void close(type h) { CloseHandle(h); }
};
struct FileTraits {  // CreateFileW and FindFirstChangeNotification style: INVALID_HANDLE_VALUE
  using type = HANDLE;
  static type invalid() { return INVALID_HANDLE_VALUE; }
  static void close(type h) { CloseHandle(h); }
};
struct GdiObjectTraits {
  using type = HGDIOBJ;
  static type invalid() { return nullptr; }
  static void close(type h) { DeleteObject(h); }
};
struct DcTraits {  // memory device contexts from CreateCompatibleDC
  using type = HDC;
  static type invalid() { return nullptr; }
  static void close(type h) { DeleteDC(h); }
};
struct IconTraits {
  using type = HICON;
  static type invalid() { return nullptr; }
  static void close(type h) { DestroyIcon(h); }
};
struct WindowTraits {
  using type = HWND;
  static type invalid() { return nullptr; }
  static void close(type h) { DestroyWindow(h); }
};
struct KeyTraits {
  using type = HKEY;
  static type invalid() { return nullptr; }
  static void close(type h) { RegCloseKey(h); }
};
struct ModuleTraits {
  using type = HMODULE;
  static type invalid() { return nullptr; }
  static void close(type h) { FreeLibrary(h); }
};
struct MenuTraits {
  using type = HMENU;
  static type invalid() { return nullptr; }
  static void close(type h) { DestroyMenu(h); }
};

using UniqueHandle = Unique<HandleTraits>;
using UniqueFile = Unique<FileTraits>;
using UniqueGdiObject = Unique<GdiObjectTraits>;
using UniqueDc = Unique<DcTraits>;
using UniqueIcon = Unique<IconTraits>;
using UniqueWindow = Unique<WindowTraits>;
using UniqueKey = Unique<KeyTraits>;
using UniqueModule = Unique<ModuleTraits>;
using UniqueMenu = Unique<MenuTraits>;

}  // namespace tessivo::win
