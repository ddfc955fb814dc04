// The values of Media Foundation's attribute and type identifiers, which nothing linked
// provides: its headers' declarations become definitions here, once for the program.
#include <windows.h>
// After every header whose identifiers come from elsewhere, before Media Foundation's own.
#include <initguid.h>
#include <mfapi.h>
#include <mfidl.h>
#include <mfreadwrite.h>
