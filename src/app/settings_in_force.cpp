#include "app/settings_in_force.h"

#include <string>
#include <utility>

#include "settings/file_reader.h"
#include "settings/validation.h"
#include "text/fill.h"

namespace tessivo {
namespace {

void set_language(Language language) { current_language.store(language); }

void change_autostart(SettingsHost& host, bool on) {
  if (auto changed = host.set_autostart(on); !changed) {
    host.notify_error(translate("Starting with Windows hasn't changed"), changed.error().text());
  }
}

// The hotkey in force after a reload whose hotkey text differs (or was never registered).
std::optional<Hotkey> reload_hotkey(SettingsHost& host, const SettingsSnapshot& old,
                                    const std::string& text) {
  auto parsed = parse_hotkey(text);
  if (parsed && host.register_hotkey(old.main_window, *parsed)) return *parsed;
  const std::string message = parsed ? hotkey_taken_message(text) : parsed.error().text();
  host.notify_error(translate("The hotkey hasn't changed"), message);
  if (old.hotkey && host.register_hotkey(old.main_window, *old.hotkey)) return old.hotkey;
  return std::nullopt;
}

void put_reloaded_in_force(SettingsHost& host, Settings fresh) {
  const auto old = host.settings_snapshot();
  if (!old) return;
  set_language(fresh.language ? *fresh.language : host.guess_ui_language());
  std::optional<Hotkey> hotkey = old->hotkey;
  if (fresh.hotkey != old->settings->hotkey || !old->hotkey) {
    hotkey = reload_hotkey(host, *old, fresh.hotkey);
  }
  if (fresh.autostart != old->settings->autostart) change_autostart(host, fresh.autostart);
  if (fresh.privacy_filter != old->settings->privacy_filter) {
    host.set_models_enabled(fresh.privacy_filter);
  }
  host.replace_after_reload(std::make_shared<const Settings>(std::move(fresh)), hotkey);
  host.guide_refresh();
}

// Puts back what an apply changed before its write failed.
void undo_apply(SettingsHost& host, const SettingsSnapshot& old, bool registered_new,
                Language old_language) {
  set_language(old_language);
  if (!registered_new) return;
  if (old.hotkey) {
    host.register_hotkey(old.main_window, *old.hotkey);
  } else {
    host.unregister_hotkey(old.main_window);
  }
}

}  // namespace

void settings_watcher_tick(SettingsHost& host) {
  const auto times = host.watcher_snapshot();
  if (!times) return;
  const std::optional<FileTime> current = host.files().facts(times->settings_path).modified;
  if (current == times->applied_mtime) return;
  if (current == times->seen_mtime) {
    reload_settings(host, times->settings_path, current);
    return;
  }
  host.set_seen_mtime(current);
}

void reload_settings(SettingsHost& host, const std::filesystem::path& file,
                     std::optional<FileTime> current) {
  // First, so that a file that fails is not read again until it changes.
  host.set_applied_mtime(current);
  auto text = read_settings_text(host.files(), file);
  Result<Settings> parsed =
      text ? parse_settings(*text) : Result<Settings>(std::unexpected(text.error()));
  if (!parsed) {
    const std::string& message = parsed.error().text();
    host.set_file_mistake(message);
    host.notify_error(
        translate("The settings have a mistake"),
        message + " " + std::string(translate("The settings from before are in force meanwhile.")));
    host.push_file_problem(message);
    return;
  }
  put_reloaded_in_force(host, std::move(*parsed));
  host.push_settings();
}

Result<void> apply_settings(SettingsHost& host, Settings fresh) {
  if (auto problem = validate_settings(fresh)) return fail(std::move(*problem));
  const auto old = host.settings_snapshot();
  if (!old) return fail(std::string(translate("The program isn't ready yet.")));

  std::optional<Hotkey> hotkey = old->hotkey;
  bool registered_new = false;
  if (fresh.hotkey != old->settings->hotkey) {
    auto parsed = parse_hotkey(fresh.hotkey);
    if (!parsed) return std::unexpected(parsed.error());
    if (!host.register_hotkey(old->main_window, *parsed)) {
      if (old->hotkey) host.register_hotkey(old->main_window, *old->hotkey);
      return fail(hotkey_taken_message(fresh.hotkey));
    }
    hotkey = *parsed;
    registered_new = true;
  }

  const Language old_language = current_language.load();
  const Language new_language = fresh.language ? *fresh.language : host.guess_ui_language();
  Settings record = Settings::relocalize(std::move(fresh), old_language, new_language);
  set_language(new_language);  // the file's comments are written in the new language
  if (auto written = write_settings_file(host.files(), old->settings_path, record); !written) {
    undo_apply(host, *old, registered_new, old_language);
    return fail(write_error_text(old->settings_path, written.error()));
  }

  if (record.autostart != old->settings->autostart) change_autostart(host, record.autostart);
  if (record.privacy_filter != old->settings->privacy_filter) {
    host.set_models_enabled(record.privacy_filter);
  }
  const std::optional<FileTime> written_time = host.files().facts(old->settings_path).modified;
  host.replace_after_apply(std::make_shared<const Settings>(std::move(record)), hotkey,
                           written_time);
  if (new_language != old_language) host.push_settings();
  host.guide_refresh();
  return {};
}

bool sync_autostart(SettingsHost& host) {
  const bool state = host.autostart_in_registry();
  const auto old = host.settings_snapshot();
  if (!old || state == old->settings->autostart) return false;
  Settings record = *old->settings;
  record.autostart = state;
  if (old->file_mistake) {
    host.replace_after_autostart_sync(std::make_shared<const Settings>(std::move(record)),
                                      host.files().facts(old->settings_path).modified);
    return true;
  }
  if (auto written = write_settings_file(host.files(), old->settings_path, record); !written) {
    host.print_error_line(write_error_text(old->settings_path, written.error()));
  }
  const std::optional<FileTime> written_time = host.files().facts(old->settings_path).modified;
  host.replace_after_autostart_sync(std::make_shared<const Settings>(std::move(record)),
                                    written_time);
  return true;
}

void save_language_choice(SettingsHost& host, std::optional<Language> chosen) {
  const auto old = host.settings_snapshot();
  const auto print = [&](std::string_view text) {
    // A diagnostic line, not translated.
    host.print_error_line(fill("The language wasn't saved: {}", {{"{}", text}}));
  };
  if (old && old->file_mistake) {
    if (!chosen) return;
    set_language(*chosen);
    print(*old->file_mistake);
    return;
  }
  Settings record = old ? *old->settings : Settings::default_for(current_language.load());
  if (chosen) record.language = *chosen;
  if (auto applied = apply_settings(host, std::move(record)); !applied) {
    if (chosen) set_language(*chosen);
    print(applied.error().text());
  }
}

}  // namespace tessivo
