#include "preferences/settings_protocol.h"

#include <array>
#include <utility>

#include "base/json_text.h"
#include "base/utf.h"
#include "base/white_space.h"
#include "draw/icon_json.h"
#include "licenses/licenses.h"
#include "preferences/folder_path.h"
#include "query/google.h"
#include "settings/page_json.h"
#include "shell/address.h"
#include "text/fill.h"
#include "text/page_texts.h"
#include "update/version.h"

namespace tessivo {
namespace {

using nlohmann::json;

// A member that must be a bool to count; anything else, or none, is false.
bool flag_member(const json& message, const char* name) {
  const auto found = message.find(name);
  return found != message.end() && found->is_boolean() && found->get<bool>();
}

// A text member; none when it is missing or no text.
std::optional<std::string> text_member(const json& message, const char* name) {
  const auto found = message.find(name);
  if (found == message.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

json problem(std::string text) { return {{"type", "problem"}, {"text", std::move(text)}}; }

json settings_icons() {
  constexpr std::array<std::pair<const char*, IconId>, 4> icons = {{
      {"pencil", IconId::Pencil},
      {"save", IconId::Save},
      {"images", IconId::Images},
      {"question", IconId::Question},
  }};
  json out = json::object();
  for (const auto& [name, id] : icons) out[name] = icon_parts_json(icon_parts(id));
  return out;
}

json settings_and_defaults(SettingsPageHost& host, json message) {
  message["settings"] = settings_to_json(*host.settings_in_force());
  message["defaults"] = settings_to_json(Settings::default_for(current_language.load()));
  return add_settings_page_texts(std::move(message), host.key_left_of_1_label());
}

// The page's settings are read from the text once more, by a reader that refuses a member
// given twice: the envelope's reader would keep the last one without a word.
json save(SettingsPageHost& host, std::string_view text) {
  auto message = parse_json_strict(text);
  if (!message) return problem("duplicate field `" + message.error().repeated + "`");
  const auto found = message->find("settings");
  auto settings = settings_from_json(found == message->end() ? json(nullptr) : *found);
  if (!settings) return problem(settings.error().text());
  if (auto applied = host.apply_settings(std::move(*settings)); !applied)
    return problem(applied.error().text());
  return {{"type", "saved"}};
}

void record(SettingsPageHost& host, bool on) {
  const std::optional<bool> was = host.swap_capturing(on);
  if (was && *was != on) host.set_hotkey_suspended(on);
}

// The page's text is opened only as a full folder path; the default folder may be relative
// ("." when the system has none), so it is made absolute first.
void open_folder(SettingsPageHost& host, const std::optional<std::string>& text) {
  const std::string_view typed = text ? trim_white_space(*text) : std::string_view();
  std::u16string folder =
      typed.empty() ? host.absolute_path(host.default_save_folder()) : to_utf16(typed);
  const std::string_view title = translate("The folder didn't open");
  if (is_full_folder_path(folder)) {
    (void)host.create_folders(folder);  // a folder that still is not there is refused below
    if (host.is_folder(folder)) {
      if (auto opened = host.open_folder(folder); !opened)
        host.notify_error(title, opened.error().text());
      return;
    }
  }
  host.notify_error(title,
                    fill(translate("Not a full folder path: {}"), {{"{}", to_utf8(folder)}}));
}

void report(SettingsPageHost& host, const Result<void>& result, std::string_view title) {
  if (!result) host.notify_error(title, result.error().text());
}

}  // namespace

std::u16string save_folder_or_default(SettingsPageHost& host,
                                      const std::optional<std::string>& folder) {
  if (folder) {
    const std::string_view trimmed = trim_white_space(*folder);
    if (!trimmed.empty()) return to_utf16(trimmed);
  }
  return host.default_save_folder();
}

std::string settings_window_title() { return std::string(translate("Settings")) + " — Tessivo"; }

json settings_init_message(SettingsPageHost& host) {
  json message = {{"type", "init"}};
  const std::optional<bool> signed_in = host.google_signed_in();
  message["signedIn"] = signed_in ? json(*signed_in) : json(nullptr);
  message["updates"] = host.update_status();
  message["models"] = host.models_status();
  message["file"] = to_utf8(host.settings_path());
  message["defaultFolder"] = to_utf8(host.default_save_folder());
  message["icons"] = settings_icons();
  message["version"] = version_text(current_version());
  return settings_and_defaults(host, std::move(message));
}

json settings_message(SettingsPageHost& host) {
  return settings_and_defaults(host, {{"type", "settings"}});
}

json updates_message(json updates) {
  return {{"type", "updates"}, {"updates", std::move(updates)}};
}

json models_message(json models) { return {{"type", "models"}, {"models", std::move(models)}}; }

json account_message(bool signed_in) { return {{"type", "account"}, {"signedIn", signed_in}}; }

json file_problem_message(std::string_view text) {
  return {{"type", "fileProblem"}, {"text", std::string(text)}};
}

void push_settings(SettingsPageHost& host) {
  host.set_window_title(settings_window_title());
  host.post(settings_message(host));
  push_updates(host, host.update_status());
  push_models(host, host.models_status());
}

void push_updates(SettingsPageHost& host, json updates) {
  host.post(updates_message(std::move(updates)));
}

void push_models(SettingsPageHost& host, json models) {
  host.post(models_message(std::move(models)));
}

void push_account(SettingsPageHost& host, bool signed_in) { host.post(account_message(signed_in)); }

void push_file_problem(SettingsPageHost& host, std::string_view text) {
  host.post(file_problem_message(text));
}

void on_settings_message(SettingsPageHost& host, std::string_view text) {
  const json message = json::parse(text, nullptr, false);
  if (!message.is_object()) return;
  const std::optional<std::string> type = text_member(message, "type");
  if (!type) return;
  if (*type == "ready") {
    host.post(settings_init_message(host));
  } else if (*type == "save") {
    host.post(save(host, text));
  } else if (*type == "record") {
    record(host, flag_member(message, "on"));
  } else if (*type == "closed") {
    host.close_window();
  } else if (*type == "account") {
    report(host, host.open_browser_window(kAccountPageUrl),
           translate("The Google window didn't open"));
  } else if (*type == "support") {
    host.open_site_page("/support");
  } else if (*type == "openSite") {
    host.open_site_page("/");
  } else if (*type == "openSource") {
    report(host, host.open_address(repository_address()), translate("The site didn't open"));
  } else if (*type == "openFile") {
    report(host, host.open_in_notepad(host.settings_path()),
           translate("The settings file didn't open"));
  } else if (*type == "pickFolder") {
    host.pick_folder_later(save_folder_or_default(host, text_member(message, "folder")));
  } else if (*type == "openFolder") {
    open_folder(host, text_member(message, "folder"));
  } else if (*type == "licenses") {
    host.post(licenses_message());
  } else if (*type == "pauseModels") {
    host.set_models_paused(flag_member(message, "paused"));
  } else if (*type == "checkUpdates") {
    host.check_updates_now();
  } else if (*type == "installUpdate") {
    host.install_update();
  }
}

}  // namespace tessivo
