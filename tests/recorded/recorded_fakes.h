#pragma once
// A recorded window and program for the recorded page's protocol: every effect goes into one
// log, every message posted into a list, the exports asked for into a list of jobs, and the
// files of the save folders live in a set.

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/utf.h"
#include "recorded/recorded_page.h"
#include "update/update_files.h"

namespace tessivo::test {

inline Recording recording_of(double seconds, bool voice, uint64_t frames = 300,
                              std::string method = kMethodGdi) {
  Recording r;
  r.path = std::filesystem::path("R") / "1700" / "recording.mp4";
  if (voice) r.voice = std::filesystem::path("R") / "1700" / "voice.pcm";
  r.method = std::move(method);
  r.seconds = seconds;
  r.frames = frames;
  r.width = 1280;
  r.height = 720;
  return r;
}

class FakeRecorded : public RecordedHost {
 public:
  RecordedCell state;
  std::vector<nlohmann::json> posted;
  std::vector<ExportJob> jobs;
  std::vector<std::string> log;

  std::optional<Error> start_error;
  std::optional<Error> folder_error;
  std::optional<Error> move_error;
  std::optional<Error> clipboard_error;
  // The dialog's answer; none: cancelled.
  std::optional<std::u16string> dialog_answer = u"D:\\Chosen\\clip.mp4";
  // Another program takes the name between the search and the move, this many times.
  int taken_meanwhile = 0;
  // What the dialog's modal loop lets in.
  std::function<void()> during_dialog;
  std::set<std::u16string> files;
  std::shared_ptr<Settings> settings = [] {
    auto s = std::make_shared<Settings>(Settings::default_for(0));
    s->save.folder = "  C:\\Shots  ";
    s->save.name = "Clip {date}";
    s->save.ask = false;
    s->save.copy = false;
    return s;
  }();

  void open(Recording recording) {
    RecordedState s;
    s.recording = std::move(recording);
    (void)state.replace(std::move(s));
  }
  bool is_open() const { return state.has_value(); }
  // The state, read for a moment.
  template <typename F>
  auto peek(F&& f) {
    auto b = state.borrow();
    return f(**b);
  }
  std::vector<std::string> take_log() { return std::exchange(log, {}); }
  std::vector<nlohmann::json> take_posted() { return std::exchange(posted, {}); }

  RecordedCell& cell() override { return state; }
  void post(const nlohmann::json& message) override {
    if (state.is_borrowed()) log.push_back("post while borrowed");
    posted.push_back(message);
  }
  void close_window() override {
    log.push_back("close");
    (void)state.take();
  }
  void* window_handle() override { return this; }
  Result<void> start_export(ExportJob job) override {
    if (start_error) return std::unexpected(*start_error);
    jobs.push_back(std::move(job));
    return {};
  }
  void delete_file(const std::filesystem::path& file) override {
    log.push_back("delete " + path_text(file));
  }
  Result<void> create_folders(std::u16string_view) override {
    if (folder_error) return std::unexpected(*folder_error);
    return {};
  }
  std::u16string unique_file_path(std::u16string_view folder, std::string_view stem,
                                  std::string_view extension) override {
    const std::string name = unique_file_name(stem, extension, [&](std::string_view candidate) {
      return files.contains(std::u16string(folder) + u"\\" + to_utf16(candidate));
    });
    return std::u16string(folder) + u"\\" + to_utf16(name);
  }
  Result<void> move_to_new(const std::filesystem::path& from, std::u16string_view to) override {
    if (state.is_borrowed()) log.push_back("move while borrowed");
    if (taken_meanwhile > 0) {
      --taken_meanwhile;
      files.emplace(to);
    }
    if (files.contains(std::u16string(to)))
      return std::unexpected(Error::os(80, "The file exists."));
    if (move_error) return std::unexpected(*move_error);
    files.emplace(to);
    log.push_back("move " + path_text(from) + " to " + to_utf8(to));
    return {};
  }
  Result<void> move_replacing(const std::filesystem::path& from, std::u16string_view to) override {
    if (move_error) return std::unexpected(*move_error);
    files.emplace(to);
    log.push_back("replace " + to_utf8(to) + " with " + path_text(from));
    return {};
  }
  std::optional<std::u16string> save_file_dialog(std::u16string_view folder, std::string_view name,
                                                 std::string_view extension) override {
    if (state.is_borrowed()) log.push_back("dialog while borrowed");
    log.push_back("dialog " + to_utf8(folder) + " " + std::string(name) + " " +
                  std::string(extension));
    if (during_dialog) during_dialog();
    return dialog_answer;
  }
  Result<void> copy_file_to_clipboard(std::u16string_view file) override {
    if (clipboard_error) return std::unexpected(*clipboard_error);
    log.push_back("clipboard " + to_utf8(file));
    return {};
  }
  void notify_error(std::string_view title, std::string_view text) override {
    log.push_back("balloon " + std::string(title) + ": " + std::string(text));
  }
  void notify_recording_saved(std::u16string_view file, bool copied) override {
    log.push_back(std::string(copied ? "Recording saved and copied: " : "Recording saved: ") +
                  to_utf8(file));
  }
  std::shared_ptr<const Settings> settings_in_force() override { return settings; }
  LocalTime local_time() override { return {2026, 12, 27, 7, 8, 9}; }
  std::u16string default_save_folder() override { return u"C:\\Users\\Ana\\Pictures\\Screenshots"; }
};

}  // namespace tessivo::test
