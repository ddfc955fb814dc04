// Arbitrary text as a message of the settings page: no crash and no exception; every answer
// is one object of a type the page knows, written as JSON text; a folder opens only when it
// is a full folder path, and only a settings record that reads is applied.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

#include "base/json_text.h"
#include "preferences/folder_path.h"
#include "preferences/settings_protocol.h"
#include "settings/page_json.h"

namespace {

using namespace tessivo;
using nlohmann::json;

void check(bool condition) {
  if (!condition) std::abort();
}

class Page final : public SettingsPageHost {
 public:
  std::shared_ptr<const Settings> settings_in_force() override { return settings_; }
  Result<void> apply_settings(Settings settings) override {
    // What reached the program reads back as itself from the page's form.
    const auto again = settings_from_json(settings_to_json(settings));
    check(again.has_value());
    return {};
  }
  std::optional<bool> google_signed_in() override { return std::nullopt; }
  json update_status() override { return json::object(); }
  json models_status() override { return json::object(); }
  std::u16string settings_path() override { return u"C:\\s\\settings.toml"; }
  std::u16string default_save_folder() override { return u"."; }
  std::optional<std::string> key_left_of_1_label() override { return std::nullopt; }
  void set_models_paused(bool) override {}
  void check_updates_now() override {}
  void install_update() override {}
  Result<void> open_browser_window(std::string_view) override { return {}; }
  void open_site_page(std::string_view) override {}
  Result<void> open_address(std::string_view) override { return {}; }
  Result<void> open_in_notepad(std::u16string_view) override { return {}; }
  std::u16string absolute_path(std::u16string_view) override { return u"C:\\cwd"; }
  Result<void> create_folders(std::u16string_view folder) override {
    check(is_full_folder_path(folder));
    return {};
  }
  bool is_folder(std::u16string_view) override { return true; }
  Result<void> open_folder(std::u16string_view folder) override {
    check(is_full_folder_path(folder));
    return {};
  }
  std::optional<bool> swap_capturing(bool on) override { return std::exchange(capturing_, on); }
  void set_hotkey_suspended(bool) override {}
  void pick_folder_later(std::u16string) override {}
  void set_window_title(std::string_view) override {}
  void post(const json& message) override {
    check(message.is_object() && message.contains("type") && message["type"].is_string());
    const std::string& type = message["type"].get_ref<const std::string&>();
    check(type == "init" || type == "saved" || type == "problem" || type == "licenses");
    if (type == "problem") check(message["text"].is_string());
    check(!json_text(message).empty());
  }
  void close_window() override {}
  void notify_error(std::string_view, std::string_view) override {}

 private:
  std::shared_ptr<const Settings> settings_ =
      std::make_shared<const Settings>(Settings::default_for(0));
  bool capturing_ = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Page page;
  on_settings_message(page, text);
  return 0;
}
