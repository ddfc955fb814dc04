#include "app/start_up.h"

#include "base/utf.h"
#include "settings/file_reader.h"
#include "settings/file_text.h"

namespace tessivo {
namespace {

Language language_now() { return current_language.load(); }

// The first file, written only when nothing of that name exists yet: false when the
// file turned up meanwhile, which is then read like any other.
Result<bool> write_first_file(SettingsFiles& files, const StartupInputs& in) {
  Settings first = Settings::default_for(language_now());
  first.autostart = in.autostart_in_registry ? in.autostart_in_registry() : false;
  if (in.path.has_parent_path()) {
    if (auto made = files.create_folders(in.path.parent_path()); !made) {
      return std::unexpected(made.error());
    }
  }
  return files.create_new(in.path, settings_file_text(first));
}

// Reads and parses the file; on success hands the installer's language over.
void read_into(SettingsFiles& files, const StartupInputs& in, StartupSettings& out) {
  auto text = read_settings_text(files, in.path);
  if (!text) {
    out.error = out.file_mistake = text.error().text();
    return;
  }
  auto parsed = parse_settings(*text);
  if (!parsed) {
    out.error = out.file_mistake = parsed.error().text();
    return;
  }
  out.settings = std::move(*parsed);
  if (!in.installer_language) return;
  Settings adopted =
      Settings::adopt_language(out.settings, *in.installer_language, in.guessed_language);
  if (adopted == out.settings) return;
  out.settings = std::move(adopted);
  current_language.store(out.settings.language.value_or(in.guessed_language));
  if (auto written = write_settings_file(files, in.path, out.settings); !written) {
    out.error = write_error_text(in.path, written.error());
  }
}

bool sets_no_language(SettingsFiles& files, const StartupInputs& in) {
  if (in.file_was_missing) return false;
  auto text = read_settings_text(files, in.path);
  return text && !file_sets_language(*text);
}

}  // namespace

std::optional<Language> installer_language_of(std::u16string_view units) {
  units = units.substr(0, units.find(u'\0'));
  const std::string text = to_utf8(units);
  for (std::size_t i = 0; i < kLanguageCount; ++i) {
    if (LANGUAGES[i].code == text) return static_cast<Language>(i);
  }
  return std::nullopt;
}

StartupSettings settings_at_start(SettingsFiles& files, const StartupInputs& in) {
  StartupSettings out;
  out.settings = Settings::default_for(language_now());
  bool readable = true;
  if (files.facts(in.path).state == FileFacts::State::missing) {
    if (auto written = write_first_file(files, in); !written) {
      out.error = write_error_text(in.path, written.error());
      readable = false;
    }
  }
  if (readable) read_into(files, in, out);
  out.file_sets_no_language = sets_no_language(files, in);
  current_language.store(out.settings.language.value_or(in.guessed_language));
  out.mtime = files.facts(in.path).modified;
  return out;
}

}  // namespace tessivo
