#pragma once
// What the editor asks of the window it lives in. The editor itself is platform-neutral: it
// never calls the system, it asks its host to arm timers, repaint areas, capture the mouse,
// change the cursor, read keys and the cursor position, grab the screen and make the back
// buffer, and to carry a picture out: the clipboard, the save dialog, folders and files, the
// notices and the recorder. The overlay window implements this on Win32; tests implement it
// with fakes.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "annotation/text_mask.h"
#include "base/error.h"
#include "base/rect.h"
#include "capture/frozen_screen.h"
#include "draw/pixmap.h"
#include "image/image.h"
#include "panel/panel.h"
#include "query/records.h"
#include "settings/settings.h"
#include "shell/file_names.h"

namespace tessivo {

// The pointer shapes the editor shows.
enum class EditorCursor : uint8_t {
  Arrow,
  Cross,
  IBeam,
  SizeAll,
  SizeNwse,
  SizeNesw,
  SizeWe,
  SizeNs,
  Hand,
  AppStarting,
};

struct TextSize {
  int32_t width = 0;
  int32_t height = 0;
  friend bool operator==(const TextSize&, const TextSize&) = default;
};

// The back buffer of a session: a 32-bit picture as large as the frozen image, whose pixels the
// editor writes directly and into which the host draws text. It also keeps the session's
// fonts, so they live and die with it.
class EditorSurface {
 public:
  virtual ~EditorSurface() = default;
  // The pixels; nothing when the buffer cannot be viewed as a pixmap.
  virtual std::optional<PixmapView> pixels() = 0;
  // Finishes pending text drawing, so that the pixels can be written.
  virtual void flush() = 0;
  // A one-line text in the normal-weight font of that pixel size; nothing when the font
  // cannot be made.
  virtual std::optional<TextSize> measure_text(std::string_view text, int32_t size) = 0;
  // Draws the text in its font, skipping it when the font cannot be made.
  virtual void draw_text(const ChromeText& text) = 0;
};

// Virtual keys the editor reads (Windows' numbers).
inline constexpr uint32_t kKeyReturn = 0x0D;
inline constexpr uint32_t kKeyShift = 0x10;
inline constexpr uint32_t kKeyControl = 0x11;
inline constexpr uint32_t kKeyEscape = 0x1B;
inline constexpr uint32_t kKeyBack = 0x08;
inline constexpr uint32_t kKeyEnd = 0x23;
inline constexpr uint32_t kKeyHome = 0x24;
inline constexpr uint32_t kKeyLeft = 0x25;
inline constexpr uint32_t kKeyRight = 0x27;
inline constexpr uint32_t kKeyDelete = 0x2E;

class EditorHost {
 public:
  virtual ~EditorHost() = default;

  // The whole virtual screen with its monitors and snap windows.
  virtual Result<FrozenScreen> grab_screen() = 0;
  virtual Result<std::unique_ptr<EditorSurface>> create_surface(int32_t width, int32_t height) = 0;
  // An error balloon (printed too); the texts are translated.
  virtual void notify_error(std::string_view title, std::string_view text) = 0;

  // Timer `id` fires once after `milliseconds`, unless armed again or killed first.
  virtual void set_timer(uint32_t id, uint32_t milliseconds) = 0;
  virtual void kill_timer(uint32_t id) = 0;
  // Repaints the area (image coordinates) at the next paint, without erasing it first.
  virtual void invalidate(const IntRect& area) = 0;
  virtual void capture_mouse() = 0;
  virtual void release_mouse() = 0;
  virtual void set_cursor(EditorCursor cursor) = 0;
  // The cursor in screen coordinates; nothing when it cannot be read.
  virtual std::optional<IntPoint> cursor_position() = 0;
  // Whether the key was down when the current message was sent.
  virtual bool key_down(uint32_t virtual_key) = 0;
  // Hides the overlay window.
  virtual void hide() = 0;

  // Copy-text. Starts reading the text of the picture on a thread of its own, whose result
  // comes back to Editor::on_text_result with `run`; the error when no thread could start.
  virtual Result<void> start_text_reading(Image picture, uint64_t run) = 0;
  // The text on the clipboard, line feeds as CR LF.
  virtual Result<void> copy_text(std::string_view text) = 0;
  // Masking. Starts the masking run of the picture, which is `selection` (image coordinates)
  // cut from the frozen image, on a thread of its own; the rectangles it finds, moved into
  // image coordinates, come back to Editor::on_mask_result with `run`. The error when no
  // thread could start.
  virtual Result<void> start_masking(Image picture, const IntRect& selection, uint64_t run) = 0;
  // The ways out. Paths are UTF-16 units, handed on unit for unit as the dialog, the
  // settings or the system gave them.
  // The picture on the clipboard, as the overlay window's; the Windows error otherwise.
  virtual Result<void> copy_image_to_clipboard(const Image& picture) = 0;
  // The computer's local time now.
  virtual LocalTime local_time() = 0;
  // The Screenshots folder (created when missing), else Pictures, else ".".
  virtual std::u16string default_screenshot_folder() = 0;
  // Windows' "Save As" in `folder` suggesting `name` for one kind of file (`extension`
  // without the point); nothing when the user cancels. Runs a modal loop.
  virtual std::optional<std::u16string> save_file_dialog(std::u16string_view folder,
                                                         std::string_view name,
                                                         std::string_view extension) = 0;
  // The folder and its missing parents.
  virtual Result<void> create_folders(std::u16string_view folder) = 0;
  // The folder joined with "stem.extension", or else "stem (2).extension" and so on: the
  // first one whose metadata cannot be read. Nothing reserves it.
  virtual std::u16string unique_file_path(std::u16string_view folder, std::string_view stem,
                                          std::string_view extension) = 0;
  // A new file with the bytes, only where nothing has that name: something that has it is
  // never opened, and the error is one that is_file_exists_error() knows. A failed write
  // deletes the file this call made.
  virtual Result<void> create_new_file(std::u16string_view path,
                                       std::span<const uint8_t> bytes) = 0;
  // The bytes become the file's whole content through a temporary file beside it; on any
  // failure the file stays as it was.
  virtual Result<void> replace_file(std::u16string_view path, std::span<const uint8_t> bytes) = 0;
  // The information balloon of a saved screenshot (printed too), remembering the file for a
  // click on it.
  virtual void notify_screenshot_saved(std::u16string_view path, bool copied) = 0;
  // The recording control panel's time label, in pixels at that scale.
  virtual int32_t recording_time_label_width(float scale) = 0;
  // Hands the region to the recorder with its control panel at `panel` on that monitor, all
  // in screen coordinates; the recorder reports its own failures.
  virtual void start_recording(const IntRect& region, const IntRect& panel, const IntRect& monitor,
                               float scale) = 0;
  // Queries and the spoken question.
  // Starts the query thread, or the spoken question's, on a thread of its own; its result
  // comes back to this host's window with `request` (Editor::on_query_result). The error
  // when no thread could start.
  virtual Result<void> start_query_thread(Image picture, QueryButton button, uint64_t request) = 0;
  virtual Result<void> start_voice_question_thread(Image picture, uint64_t request) = 0;
  // The query in a browser window of the program, beside the selection (screen coordinates);
  // a Voice request goes out naming this host's window for its page's reports. The error's
  // text when no browser window can be made.
  virtual Result<void> open_query_in_browser(std::string_view address, QueryRequest request,
                                             std::optional<IntRect> selection) = 0;
  // The page written to a temporary file and opened in the default browser.
  virtual Result<void> open_in_default_browser(std::string_view html) = 0;
  // An address opened by association: the default browser.
  virtual Result<void> shell_open(std::string_view target) = 0;
  // The answer card beside the selection (screen coordinates), and its end.
  virtual void card_create(const IntRect& selection) = 0;
  virtual void close_card() = 0;
  // Tell the spoken question's page to stop listening and send, or to give up.
  virtual void stop_voice_question() = 0;
  virtual void abort_voice_question() = 0;
  virtual void play_listening_sound() = 0;
  // Whether the key or mouse button (a virtual key) is down at this moment, whatever the
  // messages said; and whether the left and right mouse buttons are swapped.
  virtual bool key_down_now(uint32_t virtual_key) = 0;
  virtual bool mouse_buttons_swapped() = 0;
  // What the panels show of the rest of the program.
  // The privacy model's downloads: bytes done over bytes in all (0 while the total is 0) while
  // they are neither off nor finished; nothing when they are off or the model is ready.
  virtual std::optional<float> model_download_fraction() = 0;

  // What the text tool needs of the system.
  // The UTF-8 text (lines split at line feeds) rendered semibold in the UI font `pixel_height`
  // pixels high with `margin` pixels on every side, and the caret at byte offset `caret`; the
  // Windows error of the font or bitmap otherwise.
  virtual Result<TextMask> render_text_mask(std::string_view text, int32_t pixel_height,
                                            int32_t margin, std::size_t caret) = 0;
  // Gives the window an input method context (the default one), or takes it away.
  virtual void enable_input_method(bool enabled) = 0;
  // The input method's composition window at this point (image coordinates), when the window
  // has a context.
  virtual void move_composition_window(int32_t x, int32_t y) = 0;
  // The clipboard's text as it is, CR LF line ends included; nothing without one.
  virtual std::optional<std::string> clipboard_text() = 0;
  // One line on the error stream.
  virtual void print_error_line(std::string_view text) = 0;
};

// The Windows errors of a name that is taken: "The file exists." and "Cannot create a file
// when that file already exists.".
inline constexpr uint32_t kFileExistsCode = 80;
inline constexpr uint32_t kAlreadyExistsCode = 183;
inline bool is_file_exists_error(const Error& error) {
  return error.kind() == Error::Kind::Os &&
         (error.code() == kFileExistsCode || error.code() == kAlreadyExistsCode);
}

}  // namespace tessivo
