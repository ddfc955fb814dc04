#include "shell/paths.h"

namespace tessivo {
namespace {

std::u16string variable_or_dot(const PathEnvironment& env, std::u16string_view name) {
  return env.variable(name).value_or(u".");
}

std::u16string in_program_folder(std::u16string_view base, std::u16string_view name) {
  return join_path(join_path(base, u"Tessivo"), name);
}

}  // namespace

std::u16string join_path(std::u16string_view base, std::u16string_view component) {
  std::u16string joined(base);
  if (!joined.empty() && joined.back() != u'\\' && joined.back() != u'/') joined.push_back(u'\\');
  joined.append(component);
  return joined;
}

std::u16string build_settings_path(const PathEnvironment& env) {
  return in_program_folder(variable_or_dot(env, u"APPDATA"), u"settings.toml");
}

std::u16string browser_data_dir(const PathEnvironment& env) {
  return in_program_folder(variable_or_dot(env, u"LOCALAPPDATA"), u"browser");
}

std::u16string models_dir(const PathEnvironment& env) {
  return in_program_folder(variable_or_dot(env, u"LOCALAPPDATA"), u"models");
}

std::u16string updates_dir(const PathEnvironment& env) {
  return in_program_folder(variable_or_dot(env, u"LOCALAPPDATA"), u"updates");
}

std::u16string temp_folder(const PathEnvironment& env) {
  return join_path(env.temp_directory(), u"Tessivo");
}

std::u16string recordings_dir(const PathEnvironment& env) {
  return join_path(temp_folder(env), u"recordings");
}

std::u16string known_folder_path(const KnownFolderLookup& lookup) {
  if (auto screenshots = lookup(KnownFolder::Screenshots)) return *screenshots;
  if (auto pictures = lookup(KnownFolder::Pictures)) return *pictures;
  return u".";
}

bool old_enough(std::uint64_t now, std::uint64_t last_write, std::uint64_t min_age_seconds) {
  if (last_write > now) return false;
  return (now - last_write) / 10'000'000 >= min_age_seconds;
}

}  // namespace tessivo
