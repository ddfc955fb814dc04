#include "win/shell/file_names.h"

#include <windows.h>

#include "win/base/text.h"

namespace tessivo::win {

LocalTime local_time_now() {
  SYSTEMTIME t;
  GetLocalTime(&t);
  return {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond};
}

std::string expand_name_template(std::string_view name_template) {
  return tessivo::expand_name_template(name_template, local_time_now());
}

std::filesystem::path unique_file_path(const std::filesystem::path& folder, std::string_view stem,
                                       std::string_view extension) {
  const std::string name = unique_file_name(stem, extension, [&](std::string_view candidate) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    return GetFileAttributesExW((folder / wide(candidate)).c_str(), GetFileExInfoStandard, &data) !=
           FALSE;
  });
  return folder / wide(name);
}

}  // namespace tessivo::win
