#pragma once
// A settings window and program for the settings page protocol: every call it receives goes
// into one log, every message posted into a list, and its folders live in a set.

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/utf.h"
#include "preferences/settings_protocol.h"

namespace tessivo::test {

class FakePage : public SettingsPageHost {
 public:
  std::shared_ptr<const Settings> settings =
      std::make_shared<const Settings>(Settings::default_for(0));
  // What apply_settings does; by default it puts the record in force.
  std::function<Result<void>(Settings)> apply = [this](Settings s) -> Result<void> {
    settings = std::make_shared<const Settings>(std::move(s));
    return {};
  };
  std::optional<bool> signed_in;
  nlohmann::json updates = {{"checked", nullptr},
                            {"current", "1.2.3"},
                            {"problem", nullptr},
                            {"state", "source"},
                            {"version", nullptr}};
  nlohmann::json models = {
      {"done", 0}, {"problem", nullptr}, {"speed", 0}, {"state", "off"}, {"total", 0}};
  std::u16string file = u"C:\\Users\\Ana\\AppData\\Roaming\\Tessivo\\settings.toml";
  std::u16string default_folder = u"C:\\Users\\Ana\\Pictures\\Screenshots";
  std::u16string current_directory = u"C:\\Users\\Ana";
  std::optional<std::string> left_of_1 = "~";

  std::optional<Error> open_error;  // every opening of a window, address, file or folder
  std::set<std::u16string> folders;
  std::set<std::u16string> files;  // no folder can be made over one of these

  bool window_open = true;
  bool capturing = false;

  std::vector<std::string> log;
  std::vector<nlohmann::json> posted;

  std::vector<std::string> take_log() { return std::exchange(log, {}); }
  std::vector<nlohmann::json> take_posted() { return std::exchange(posted, {}); }
  std::vector<std::string> posted_types() const {
    std::vector<std::string> types;
    for (const auto& m : posted) types.push_back(m.value("type", "(none)"));
    return types;
  }

  std::shared_ptr<const Settings> settings_in_force() override { return settings; }
  Result<void> apply_settings(Settings s) override {
    log.push_back("apply");
    return apply(std::move(s));
  }
  std::optional<bool> google_signed_in() override { return signed_in; }
  nlohmann::json update_status() override { return updates; }
  nlohmann::json models_status() override { return models; }
  std::u16string settings_path() override { return file; }
  std::u16string default_save_folder() override { return default_folder; }
  std::optional<std::string> key_left_of_1_label() override { return left_of_1; }

  void set_models_paused(bool paused) override {
    log.push_back(std::string("models paused ") + (paused ? "true" : "false"));
  }
  void check_updates_now() override { log.push_back("check updates"); }
  void install_update() override { log.push_back("install update"); }
  Result<void> open_browser_window(std::string_view address) override {
    return opened("browser window " + std::string(address));
  }
  void open_site_page(std::string_view path) override {
    log.push_back("site page " + std::string(path));
  }
  Result<void> open_address(std::string_view address) override {
    return opened("address " + std::string(address));
  }
  Result<void> open_in_notepad(std::u16string_view path) override {
    return opened("notepad " + to_utf8(path));
  }

  std::u16string absolute_path(std::u16string_view path) override {
    if (path == u".") return current_directory;
    if (path.size() >= 2 && (path[1] == u':' || path[0] == u'\\')) return std::u16string(path);
    return current_directory + u"\\" + std::u16string(path);
  }
  Result<void> create_folders(std::u16string_view folder) override {
    log.push_back("create folders " + to_utf8(folder));
    if (files.contains(std::u16string(folder)))
      return std::unexpected(Error::os(183, "Cannot create a file when that file already exists."));
    folders.emplace(folder);
    return {};
  }
  bool is_folder(std::u16string_view path) override {
    return folders.contains(std::u16string(path));
  }
  Result<void> open_folder(std::u16string_view folder) override {
    return opened("open folder " + to_utf8(folder));
  }

  std::optional<bool> swap_capturing(bool on) override {
    if (!window_open) return std::nullopt;
    return std::exchange(capturing, on);
  }
  void set_hotkey_suspended(bool suspend) override {
    log.push_back(std::string("hotkey suspended ") + (suspend ? "true" : "false"));
  }
  void pick_folder_later(std::u16string start) override {
    if (window_open) log.push_back("pick folder from " + to_utf8(start));
  }
  void set_window_title(std::string_view title) override {
    if (window_open) log.push_back("title " + std::string(title));
  }
  void post(const nlohmann::json& message) override { posted.push_back(message); }
  void close_window() override {
    log.push_back("close");
    window_open = false;
  }
  void notify_error(std::string_view title, std::string_view text) override {
    log.push_back("balloon " + std::string(title) + ": " + std::string(text));
  }

 private:
  Result<void> opened(std::string what) {
    log.push_back(std::move(what));
    if (open_error) return std::unexpected(*open_error);
    return {};
  }
};

}  // namespace tessivo::test
