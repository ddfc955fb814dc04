#pragma once
// The window that follows a recording, as far as it is logic: its client size, the state of
// the open window, the messages of its page both ways, the exports it asks for and what their
// reports do, and the answers to the question asked on closing. The Windows side gives the
// window's cell and the program's services through RecordedHost. UI thread only: the cell is
// borrowed only for a moment and never across a call into the host.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/ui_cell.h"
#include "record/recording.h"
#include "recorded/export_types.h"
#include "settings/settings.h"
#include "shell/file_names.h"

namespace tessivo {

// The host name the recording's folder is mapped to, under a domain reserved for examples so
// that it can never be a real site.
inline constexpr char kRecordingHost[] = "recording.tessivo.example";

enum class SaveAction { Copy, Save, SaveAs };

struct RecordedState {
  Recording recording;
  ExportGeneration generation = std::make_shared<std::atomic<uint64_t>>(0);
  std::optional<ExportedFile> exported;    // the current generation's finished file
  std::optional<std::string> problem;      // the current generation's failure
  std::optional<SaveAction> pending_save;  // asked for before the export was ready
};
using RecordedCell = UiCell<RecordedState>;

class RecordedHost {
 public:
  virtual ~RecordedHost() = default;

  // The open window's state; empty while no recorded window is open.
  virtual RecordedCell& cell() = 0;
  // The page; a message is dropped while the page is not up.
  virtual void post(const nlohmann::json& message) = 0;
  // Closes the window and deletes the recording's folder.
  virtual void close_window() = 0;
  // The window that receives an export's reports.
  virtual void* window_handle() = 0;
  // Starts the export on a thread of its own; the system's error when none can start.
  virtual Result<void> start_export(ExportJob job) = 0;

  // Files; paths are UTF-16 units, handed on as the settings, the system or the dialog gave
  // them. A failed deletion is ignored.
  virtual void delete_file(const std::filesystem::path& file) = 0;
  virtual Result<void> create_folders(std::u16string_view folder) = 0;
  // The folder joined with "stem.extension", else "stem (2).extension" and so on: the first
  // one whose metadata cannot be read.
  virtual std::u16string unique_file_path(std::u16string_view folder, std::string_view stem,
                                          std::string_view extension) = 0;
  // Moves the file where nothing of that name exists (across volumes: a copy that never writes
  // over anything); a taken name is an error that is_file_exists_error knows.
  virtual Result<void> move_to_new(const std::filesystem::path& from, std::u16string_view to) = 0;
  // Moves the file over `to`, which the user agreed to replace; any failure leaves `to` whole.
  virtual Result<void> move_replacing(const std::filesystem::path& from,
                                      std::u16string_view to) = 0;
  // Windows' "Save As"; nothing when cancelled. Runs a modal loop.
  virtual std::optional<std::u16string> save_file_dialog(std::u16string_view folder,
                                                         std::string_view name,
                                                         std::string_view extension) = 0;
  // The file as CF_HDROP, the window its owner.
  virtual Result<void> copy_file_to_clipboard(std::u16string_view file) = 0;

  // Notices (titles and texts translated by the caller).
  virtual void notify_error(std::string_view title, std::string_view text) = 0;
  virtual void notify_recording_saved(std::u16string_view file, bool copied) = 0;

  virtual std::shared_ptr<const Settings> settings_in_force() = 0;
  virtual LocalTime local_time() = 0;
  // The Screenshots folder (created when missing), else Pictures, else ".".
  virtual std::u16string default_save_folder() = 0;
};

struct ClientSize {
  int32_t width = 0;
  int32_t height = 0;
  friend bool operator==(const ClientSize&, const ClientSize&) = default;
};

// The client area for a video of vw x vh on a work area of ww x wh at `dpi`: the video at most
// at its own size and within three quarters of the work area, the page's 96 pixels (at 96 dpi)
// of timeline and buttons under it, and at least 620 pixels wide (at 96 dpi).
ClientSize recorded_client_size(uint32_t vw, uint32_t vh, int32_t ww, int32_t wh, uint32_t dpi);

// "Recording — Tessivo" in the current language.
std::string recorded_window_title();

// The answer to "ready", in the current language; none while no window is open.
std::optional<nlohmann::json> recorded_init_message(RecordedHost& host);
// The same for a recording.
nlohmann::json recorded_init_message(const Recording& recording);

// One text from the page. Text that is no JSON object with a known "type" is ignored.
void on_recorded_message(RecordedHost& host, std::string_view text);

// Starts the next generation's export of the kept range: GIF, or else video. A thread that
// cannot start makes it a failed export.
void start_recorded_export(RecordedHost& host, bool video, double from, double to);

// What a new export is given before its range and format: the number of the generation it
// raised, its output beside the recording, the recording's paths and the counter. The
// previous export's file is deleted, its failure forgotten; a waiting save stays.
struct PreparedExport {
  ExportJob job;
  double seconds = 0;  // the recording's
};
std::optional<PreparedExport> prepare_export(RecordedHost& host, bool video);

// The current generation's result changes the state and queues the page's message in
// `outgoing`; a save that waited for a finished export comes back.
std::optional<SaveAction> on_export_result(RecordedState& state, ExportResult result,
                                           std::vector<nlohmann::json>& outgoing);

// The window's ExportDone and ExportProgress: acted on only for the current generation; a
// finished file of an older one is deleted.
void on_export_done(RecordedHost& host, uint64_t number, std::unique_ptr<ExportResult> result);
void on_export_progress(RecordedHost& host, uint64_t number, uint32_t percent);

// Carried out now on the finished export, kept until the export is ready, or dropped after a
// failure.
void save_or_defer(RecordedHost& host, SaveAction action);
// Copies or saves the finished export, then closes the window; every failure is a notice and
// leaves the export to try again.
void save_recording(RecordedHost& host, SaveAction action);

enum class CloseAnswer { Yes, No, Cancel };
// "Save the recording?" answered.
void on_close_answer(RecordedHost& host, CloseAnswer answer);

}  // namespace tessivo
