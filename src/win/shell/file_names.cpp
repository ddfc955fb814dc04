#include "win/shell/file_names.h"

#include <windows.h>

#include "shell/file_names.h"
#include "win/base/text.h"

namespace tessivo::win {

std::string expand_name_template(std::string_view name_template) {
  SYSTEMTIME t;
  GetLocalTime(&t);
  return tessivo::expand_name_template(name_template,
                                       {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond});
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
