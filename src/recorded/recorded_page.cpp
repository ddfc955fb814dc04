#include "recorded/recorded_page.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

#include "base/utf.h"
#include "base/white_space.h"
#include "editor/editor_host.h"
#include "text/text.h"
#include "update/update_files.h"

namespace tessivo {
namespace {

using nlohmann::json;

// How often a save without the dialog asks for another free name when another program took
// the one it was given before the file could be moved there.
constexpr int kTakenNameRetries = 100;

int32_t saturated(double value) {
  if (!(value > 0)) return 0;
  if (value >= double(std::numeric_limits<int32_t>::max()))
    return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(value);
}

std::string located(std::u16string_view path, const Error& error) {
  return to_utf8(path) + ": " + error.text();
}

// A whole number of any size, written without a fraction.
std::string whole_number_text(double value) {
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%.0f", value);
  return buffer;
}

// Runs `f` on the state when a window is open and the state is free; else gives `none`.
template <typename F, typename R>
R with_state(RecordedHost& host, R none, F&& f) {
  auto borrow = host.cell().borrow();
  if (!borrow) return none;
  return f(**borrow);
}

void post_all(RecordedHost& host, std::vector<json> messages) {
  for (const json& message : messages) host.post(message);
}

// The file taken out for a save goes back, unless the window went or a newer export started
// meanwhile (its file would be stale): then it is deleted.
void put_back(RecordedHost& host, ExportedFile file, uint64_t number) {
  const bool kept = with_state(host, false, [&](RecordedState& s) {
    if (s.generation->load() != number || s.exported) return false;
    s.exported = std::move(file);
    return true;
  });
  if (!kept && !file.path.empty()) host.delete_file(file.path);
}

}  // namespace

ClientSize recorded_client_size(uint32_t vw, uint32_t vh, int32_t ww, int32_t wh, uint32_t dpi) {
  const float extra = float(int64_t{96} * dpi / 96);
  const float sw = float(ww) * 0.75f / float(vw);
  const float sh = std::max(float(wh) * 0.75f - extra, 1.0f) / float(vh);
  float s = std::isnan(sw) ? sh : std::min(sw, sh);
  s = std::min(s, 1.0f);
  const int64_t least = int64_t{620} * dpi / 96;
  const int64_t width = std::max<int64_t>(saturated(float(vw) * s), least);
  const int64_t height = int64_t{saturated(s * float(vh))} + int64_t(extra);
  constexpr int64_t most = std::numeric_limits<int32_t>::max();
  return {int32_t(std::min(width, most)), int32_t(std::min(height, most))};
}

std::string recorded_window_title() { return std::string(translate("Recording")) + " — Tessivo"; }

json recorded_init_message(const Recording& recording) {
  const Language language = current_language.load();
  const double fps = std::round(double(recording.frames) / std::max(recording.seconds, 0.001));
  return {
      {"type", "init"},
      {"url",
       "https://" + std::string(kRecordingHost) + "/" + path_text(recording.path.filename())},
      {"seconds", recording.seconds},
      {"format", recording.seconds <= 15 && !recording.voice ? "gif" : "video"},
      {"sound", recording.voice.has_value()},
      {"details", whole_number_text(fps) + " fps · " + recording.method},
      {"language", LANGUAGES[language].code},
      {"rightToLeft", is_right_to_left(language)},
      {"texts", translation_section("recorded")},
  };
}

std::optional<json> recorded_init_message(RecordedHost& host) {
  std::optional<Recording> recording =
      with_state(host, std::optional<Recording>(),
                 [](RecordedState& s) { return std::optional(s.recording); });
  if (!recording) return std::nullopt;
  return recorded_init_message(*recording);
}

void on_recorded_message(RecordedHost& host, std::string_view text) {
  const json message = json::parse(text, nullptr, false);
  if (!message.is_object()) return;
  const auto type = message.find("type");
  if (type == message.end() || !type->is_string()) return;
  const std::string& name = type->get_ref<const std::string&>();
  if (name.size() < 4 || name.size() > 7) return;
  if (name == "ready") {
    if (auto init = recorded_init_message(host)) host.post(*init);
  } else if (name == "prepare") {
    const auto number = [&](const char* member) {
      const auto it = message.find(member);
      return it != message.end() && it->is_number() ? it->get<double>() : 0.0;
    };
    const auto format = message.find("format");
    const bool gif = format != message.end() && format->is_string() && *format == "gif";
    start_recorded_export(host, !gif, number("from"), number("to"));
  } else if (name == "copy") {
    save_or_defer(host, SaveAction::Copy);
  } else if (name == "save") {
    save_or_defer(host, SaveAction::Save);
  } else if (name == "saveAs") {
    save_or_defer(host, SaveAction::SaveAs);
  }
}

std::optional<PreparedExport> prepare_export(RecordedHost& host, bool video) {
  std::optional<ExportedFile> old;
  std::optional<PreparedExport> prepared =
      with_state(host, std::optional<PreparedExport>(), [&](RecordedState& s) {
        PreparedExport p;
        p.job.number = s.generation->fetch_add(1) + 1;
        old = std::exchange(s.exported, std::nullopt);
        s.problem.reset();
        p.job.output = s.recording.path;
        p.job.output.replace_filename(std::to_string(p.job.number) + (video ? ".mp4" : ".gif"));
        p.job.source = s.recording.path;
        p.job.voice = s.recording.voice;
        p.job.generation = s.generation;
        p.job.video = video;
        p.seconds = s.recording.seconds;
        return std::optional(std::move(p));
      });
  if (old) host.delete_file(old->path);
  if (prepared) prepared->job.window = host.window_handle();
  return prepared;
}

void start_recorded_export(RecordedHost& host, bool video, double from, double to) {
  std::optional<PreparedExport> prepared = prepare_export(host, video);
  if (!prepared) return;
  ExportJob job = std::move(prepared->job);
  job.from = from;
  job.to = to;
  job.whole = is_whole_range(from, to, prepared->seconds);
  const uint64_t number = job.number;
  auto started = host.start_export(std::move(job));
  if (started) return;
  // No thread: this generation's export failed.
  auto result =
      std::make_unique<ExportResult>(ExportResult{ExportResult::Failed{started.error().text()}});
  on_export_done(host, number, std::move(result));
}

std::optional<SaveAction> on_export_result(RecordedState& state, ExportResult result,
                                           std::vector<json>& outgoing) {
  if (auto* failed = std::get_if<ExportResult::Failed>(&result.value)) {
    outgoing.push_back({{"type", "failed"}, {"problem", failed->text}});
    state.problem = std::move(failed->text);
    state.pending_save.reset();
    return std::nullopt;
  }
  if (auto* done = std::get_if<ExportResult::Done>(&result.value)) {
    outgoing.push_back(
        {{"type", "prepared"},
         {"bytes", done->file.bytes},
         {"size", std::to_string(done->file.width) + "×" + std::to_string(done->file.height)}});
    state.exported = std::move(done->file);
    return std::exchange(state.pending_save, std::nullopt);
  }
  return std::nullopt;
}

void on_export_done(RecordedHost& host, uint64_t number, std::unique_ptr<ExportResult> result) {
  if (!result) return;
  std::vector<json> outgoing;
  bool current = false;
  const std::optional<SaveAction> waiting =
      with_state(host, std::optional<SaveAction>(), [&](RecordedState& s) {
        if (s.generation->load() != number) return std::optional<SaveAction>();
        current = true;
        return on_export_result(s, std::move(*result), outgoing);
      });
  if (!current) {
    if (const auto* done = std::get_if<ExportResult::Done>(&result->value))
      host.delete_file(done->file.path);
    return;
  }
  post_all(host, std::move(outgoing));
  if (waiting) save_recording(host, *waiting);
}

void on_export_progress(RecordedHost& host, uint64_t number, uint32_t percent) {
  const bool current =
      with_state(host, false, [&](RecordedState& s) { return s.generation->load() == number; });
  if (current) host.post({{"type", "progress"}, {"percent", percent}});
}

void save_or_defer(RecordedHost& host, SaveAction action) {
  const bool now = with_state(host, false, [&](RecordedState& s) {
    if (s.problem) return false;
    if (s.exported) return true;
    s.pending_save = action;
    return false;
  });
  if (now) save_recording(host, action);
}

void save_recording(RecordedHost& host, SaveAction action) {
  uint64_t number = 0;
  std::optional<ExportedFile> taken =
      with_state(host, std::optional<ExportedFile>(), [&](RecordedState& s) {
        number = s.generation->load();
        return std::exchange(s.exported, std::nullopt);
      });
  if (!taken) return;
  ExportedFile file = std::move(*taken);

  const std::shared_ptr<const Settings> settings = host.settings_in_force();
  const Save& setting = settings->save;
  const std::string name = expand_name_template(setting.name, host.local_time());
  std::u16string folder = to_utf16(trim_white_space(setting.folder));
  if (folder.empty()) folder = host.default_save_folder();
  const std::string_view extension = file.video ? "mp4" : "gif";
  const bool dialog = action == SaveAction::SaveAs || (action == SaveAction::Save && setting.ask);

  std::u16string destination;
  Result<void> moved;
  if (dialog) {
    auto chosen = host.save_file_dialog(folder, name, extension);
    if (!chosen) {
      put_back(host, std::move(file), number);
      return;
    }
    destination = std::move(*chosen);
    // The user agreed to replace what the dialog named.
    moved = host.move_replacing(file.path, destination);
  } else {
    if (auto made = host.create_folders(folder); !made) {
      host.notify_error(translate("Couldn't save"), located(folder, made.error()));
      put_back(host, std::move(file), number);
      return;
    }
    // Nothing is written over: a name taken meanwhile sends the search on.
    for (int retries = 0;; ++retries) {
      destination = host.unique_file_path(folder, name, extension);
      moved = host.move_to_new(file.path, destination);
      if (moved || !is_file_exists_error(moved.error()) || retries == kTakenNameRetries) break;
    }
  }
  if (!moved) {
    host.notify_error(translate("Couldn't save"), located(destination, moved.error()));
    put_back(host, std::move(file), number);
    return;
  }

  const bool copy = action == SaveAction::Copy || setting.copy;
  bool copy_failed = false;
  if (copy) {
    if (auto copied = host.copy_file_to_clipboard(destination); !copied) {
      host.notify_error(translate("Couldn't copy"), located(destination, copied.error()));
      copy_failed = true;
    }
  }
  // After the dialog the user knows where the file went.
  if (!copy_failed && !dialog) host.notify_recording_saved(destination, copy);
  host.close_window();
}

void on_close_answer(RecordedHost& host, CloseAnswer answer) {
  switch (answer) {
    case CloseAnswer::Yes:  // as Save: at once, once the export is ready, or not after a failure
      save_or_defer(host, SaveAction::Save);
      return;
    case CloseAnswer::No:
      host.close_window();
      return;
    case CloseAnswer::Cancel:
      return;
  }
}

}  // namespace tessivo
