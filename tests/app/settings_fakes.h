#pragma once
// Fakes for the settings-in-force and start-up cores: files in memory whose write times come
// from a fake clock, and a host that keeps the application state and writes every call it
// receives into one log shared with the files, so that tests can check the order.

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/settings_in_force.h"
#include "settings/file_text.h"

namespace tessivo::test {

using CallLog = std::vector<std::string>;

// The file times the watcher sees: the clock moves only when a test says so.
struct FakeClock {
  FileTime now = 1'000'000;
  void advance(FileTime ticks = 10'000'000) { now += ticks; }  // one second of FILETIME
};

class FakeFiles : public SettingsFiles {
 public:
  FakeFiles(FakeClock& clock, CallLog& log) : clock_(clock), log_(log) {}

  struct Entry {
    std::string bytes;
    FileTime time = 0;
  };
  std::map<std::filesystem::path, Entry> entries;
  std::set<std::filesystem::path> unreadable;  // metadata and reads fail, not "missing"
  std::optional<Error> write_error;            // every write and create fails with it
  std::optional<Error> move_error;
  std::optional<Error> folder_error;

  // Another program saves the file.
  void save(const std::filesystem::path& file, std::string bytes) {
    entries[file] = {std::move(bytes), clock_.now};
  }
  void remove(const std::filesystem::path& file) { entries.erase(file); }
  std::string bytes(const std::filesystem::path& file) const {
    auto it = entries.find(file);
    return it == entries.end() ? std::string("(none)") : it->second.bytes;
  }

  FileFacts facts(const std::filesystem::path& file) override {
    if (unreadable.contains(file)) return {FileFacts::State::unreadable, std::nullopt};
    auto it = entries.find(file);
    if (it == entries.end()) return {FileFacts::State::missing, std::nullopt};
    return {FileFacts::State::present, it->second.time};
  }
  Result<std::string> read(const std::filesystem::path& file) override {
    log_.push_back("read " + file.filename().string());
    if (unreadable.contains(file)) return std::unexpected(Error::os(5, "Access is denied."));
    auto it = entries.find(file);
    if (it == entries.end()) {
      return std::unexpected(Error::os(2, "The system cannot find the file specified."));
    }
    return it->second.bytes;
  }
  Result<void> write(const std::filesystem::path& file, std::string_view bytes) override {
    log_.push_back("write " + file.filename().string());
    if (write_error) return std::unexpected(*write_error);
    entries[file] = {std::string(bytes), clock_.now};
    return {};
  }
  Result<bool> create_new(const std::filesystem::path& file, std::string_view bytes) override {
    log_.push_back("create " + file.filename().string());
    if (entries.contains(file)) return false;
    if (write_error) return std::unexpected(*write_error);
    entries[file] = {std::string(bytes), clock_.now};
    return true;
  }
  Result<void> create_folders(const std::filesystem::path& folder) override {
    log_.push_back("folders " + folder.filename().string());
    if (folder_error) return std::unexpected(*folder_error);
    return {};
  }
  Result<void> move_over(const std::filesystem::path& from,
                         const std::filesystem::path& to) override {
    log_.push_back("move " + from.filename().string() + " " + to.filename().string());
    if (move_error) return std::unexpected(*move_error);
    auto it = entries.find(from);
    if (it == entries.end()) return std::unexpected(Error::os(2, "missing"));
    Entry moved = it->second;
    entries.erase(it);
    entries[to] = moved;
    return {};
  }

 private:
  FakeClock& clock_;
  CallLog& log_;
};

struct FakeState {
  std::filesystem::path settings_path;
  std::optional<Hotkey> hotkey;
  std::shared_ptr<const Settings> settings;
  std::optional<FileTime> applied_mtime;
  std::optional<FileTime> seen_mtime;
  std::optional<std::string> file_mistake;
};

inline WindowRef fake_window() { return reinterpret_cast<WindowRef>(0x1234); }

class FakeHost : public SettingsHost {
 public:
  FakeHost(FakeClock& clock, CallLog& log) : fake_files(clock, log), log_(log) {}

  FakeFiles fake_files;
  std::optional<FakeState> state;
  std::set<std::uint16_t> taken_keys;       // virtual keys another program holds
  std::optional<std::uint16_t> registered;  // hotkey 1's virtual key
  bool registry_autostart = false;
  std::optional<Error> autostart_error;
  Language guess = 0;

  std::optional<WatcherTimes> watcher_snapshot() override {
    if (!state) return std::nullopt;
    return WatcherTimes{state->settings_path, state->applied_mtime, state->seen_mtime};
  }
  std::optional<SettingsSnapshot> settings_snapshot() override {
    if (!state) return std::nullopt;
    return SettingsSnapshot{state->settings_path, state->settings, fake_window(), state->hotkey,
                            state->file_mistake};
  }
  void set_applied_mtime(std::optional<FileTime> time) override {
    if (state) state->applied_mtime = time;
  }
  void set_seen_mtime(std::optional<FileTime> time) override {
    if (state) state->seen_mtime = time;
  }
  void replace_after_reload(std::shared_ptr<const Settings> settings,
                            std::optional<Hotkey> hotkey) override {
    log_.push_back("replace after reload");
    state->settings = std::move(settings);
    state->hotkey = hotkey;
    state->file_mistake.reset();
  }
  void replace_after_apply(std::shared_ptr<const Settings> settings, std::optional<Hotkey> hotkey,
                           std::optional<FileTime> mtime) override {
    log_.push_back("replace after apply");
    state->settings = std::move(settings);
    state->hotkey = hotkey;
    state->applied_mtime = state->seen_mtime = mtime;
    state->file_mistake.reset();
  }
  void replace_after_autostart_sync(std::shared_ptr<const Settings> settings,
                                    std::optional<FileTime> mtime) override {
    log_.push_back("replace after sync");
    state->settings = std::move(settings);
    state->applied_mtime = state->seen_mtime = mtime;
  }

  void set_file_mistake(std::string text) override {
    log_.push_back("mistake");
    if (state) state->file_mistake = std::move(text);
  }

  SettingsFiles& files() override { return fake_files; }
  Language guess_ui_language() override { return guess; }
  bool register_hotkey(WindowRef window, const Hotkey& hotkey) override {
    log_.push_back("register " + std::to_string(hotkey.vk));
    if (window != fake_window()) log_.push_back("(wrong window)");
    registered.reset();  // the previous registration goes first, as on the main window
    if (taken_keys.contains(hotkey.vk)) return false;
    registered = hotkey.vk;
    return true;
  }
  void unregister_hotkey(WindowRef) override {
    log_.push_back("unregister");
    registered.reset();
  }
  bool autostart_in_registry() override { return registry_autostart; }
  Result<void> set_autostart(bool on) override {
    log_.push_back(std::string("set_autostart ") + (on ? "on" : "off"));
    if (autostart_error) return std::unexpected(*autostart_error);
    registry_autostart = on;
    return {};
  }
  void set_models_enabled(bool enabled) override {
    log_.push_back(std::string("set_models_enabled ") + (enabled ? "on" : "off"));
  }
  void notify_error(std::string_view title, std::string_view text) override {
    log_.push_back("balloon " + std::string(title));
    balloons.push_back(std::string(title) + ": " + std::string(text));
  }
  void print_error_line(std::string_view text) override {
    log_.push_back("print");
    printed.emplace_back(text);
  }
  void push_settings() override { log_.push_back("push_settings"); }
  void push_file_problem(std::string_view text) override {
    log_.push_back("push_file_problem");
    file_problems.emplace_back(text);
  }
  void guide_refresh() override { log_.push_back("guide_refresh"); }

  std::vector<std::string> balloons;
  std::vector<std::string> printed;
  std::vector<std::string> file_problems;

 private:
  CallLog& log_;
};

}  // namespace tessivo::test
