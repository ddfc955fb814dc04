// Stand-ins until the settings, notices, paths and settings-window modules are wired in:
// automatic updates on (the setting's default), notices as their error-stream line only, no
// settings page, and the updates folder by its documented rule.
#include "win/update/update_host.h"

#include <cstdio>
#include <string>

#include "win/base/text.h"

namespace tessivo::win {
namespace {

void print_notice(std::string_view title, std::string_view text) {
  std::string line(title);
  line += ": ";
  line += text;
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

}  // namespace

bool host_autoupdate() { return true; }

void host_notify_error(std::string_view title, std::string_view text) { print_notice(title, text); }

void host_notify_info(std::string_view title, std::string_view text) { print_notice(title, text); }

void host_push_updates(const nlohmann::json&) {}

std::filesystem::path host_updates_dir() {
  std::wstring value(32768, L'\0');
  const DWORD length = GetEnvironmentVariableW(L"LOCALAPPDATA", value.data(),
                                               static_cast<DWORD>(value.size()));
  std::filesystem::path base = L".";
  if (length > 0 && length < value.size()) base = value.substr(0, length);
  return base / L"Tessivo" / L"updates";
}

}  // namespace tessivo::win
