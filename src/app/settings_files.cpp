#include "app/settings_files.h"

#include "base/utf.h"
#include "settings/file_text.h"
#include "text/fill.h"
#include "text/text.h"
#include "update/update_files.h"

namespace tessivo {

std::filesystem::path temporary_sibling(const std::filesystem::path& settings_file) {
  std::filesystem::path sibling = settings_file;
  sibling.replace_extension(".toml.new");
  return sibling;
}

bool is_utf8(std::string_view bytes) {
  constexpr std::string_view replacement = "\xEF\xBF\xBD";
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    const std::size_t start = pos;
    // Broken sequences decode as U+FFFD too: only the character's own three bytes are real.
    if (next_code_point(bytes, pos) == U'\uFFFD' &&
        bytes.substr(start, pos - start) != replacement) {
      return false;
    }
  }
  return true;
}

Result<std::string> read_settings_text(SettingsFiles& files, const std::filesystem::path& file) {
  auto bytes = files.read(file);
  if (!bytes) return std::unexpected(bytes.error());
  if (!is_utf8(*bytes)) return fail("stream did not contain valid UTF-8");
  return std::move(*bytes);
}

Result<void> write_settings_file(SettingsFiles& files, const std::filesystem::path& file,
                                 const Settings& settings) {
  const std::filesystem::path sibling = temporary_sibling(file);
  if (auto written = files.write(sibling, settings_file_text(settings)); !written) {
    return written;
  }
  return files.move_over(sibling, file);
}

std::string write_error_text(const std::filesystem::path& file, const Error& error) {
  const std::string path = path_text(file);
  return fill(translate("Couldn't write {path}: {error}."),
              {{"{path}", path}, {"{error}", error.text()}});
}

}  // namespace tessivo
