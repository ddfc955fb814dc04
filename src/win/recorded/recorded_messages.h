#pragma once
// The private messages of the recorded window (other windows give the same numbers other
// meanings). Both carry the export's generation number in wParam; the window acts only on
// those of its current generation.

#include <windows.h>

namespace tessivo::win {

enum RecordedMessage : UINT {
  kExportDone = WM_APP + 1,      // lParam owns a boxed ExportResult
  kExportProgress = WM_APP + 2,  // lParam: the percent, 0 to 100
};

}  // namespace tessivo::win
