#pragma once
// The recording module's UI-thread state: the open session with its windows, canvas and fonts,
// the remembered microphone choice and whether the window classes are registered.

#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/ui_cell.h"
#include "record/session.h"
#include "win/gdi/gdi.h"

namespace tessivo::win {

inline constexpr wchar_t kFrameClass[] = L"Tessivo.recording.frame";
inline constexpr wchar_t kPanelClass[] = L"Tessivo.recording.panel";
inline constexpr wchar_t kHintClass[] = L"Tessivo.recording.hint";

// The running session; its drop lets go of the shared state, the canvas and the fonts. The
// windows are destroyed by whoever takes it out of the slot.
struct OpenRecording {
  RecordingSession core;
  HWND frame = nullptr;
  HWND panel = nullptr;
  HWND hint = nullptr;
  GdiCanvas canvas;
  UniqueFont panel_font;
  UniqueFont hint_font;
};

UiCell<OpenRecording>& recording_slot();
bool& remembered_microphone();

// What the session core asks of the windows, done at once, except the notices, which wait until
// the slot is free again (a balloon may re-enter the windows).
class WindowsHost final : public RecordingSessionHost {
 public:
  explicit WindowsHost(const OpenRecording& open) : open_(open) {}
  Instant now() override;
  void invalidate(RecordingWindow window) override;
  void hide_hint() override;
  void show_hint(const IntRect& where) override;
  TextSize measure_hint(std::string_view text) override;
  void notify_error(std::string_view title, std::string_view text) override;
  std::string hotkey_text() override;
  void remember_microphone(bool on) override;

  std::vector<std::pair<std::string, std::string>> notices;

 private:
  const OpenRecording& open_;
};

// Sets the stop flag and destroys the hint, the panel and the frame, in this order.
void end_recording(OpenRecording open);

// The session's windows: classes registered once per thread, procedures.
Result<void> register_recording_classes();
LRESULT CALLBACK frame_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT CALLBACK panel_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT CALLBACK hint_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// The text's width and height in that font on the canvas's device context; 0 x 0 when it
// cannot be measured.
TextSize text_size(HDC dc, HFONT font, std::wstring_view text);

}  // namespace tessivo::win
