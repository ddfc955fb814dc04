#include "win/shell/open.h"

#include <shellapi.h>
#include <shlwapi.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include "shell/address.h"
#include "shell/command_line.h"
#include "text/fill.h"
#include "text/text.h"
#include "win/base/files.h"
#include "win/base/text.h"
#include "win/shell/paths.h"

namespace tessivo::win {
namespace {

HRESULT open_in_explorer(PCIDLIST_ABSOLUTE item) {
  return SHOpenFolderAndSelectItems(item, 0, nullptr, 0);
}

FolderOpener folder_opener = open_in_explorer;

std::unexpected<Error> could_not_open(std::string_view target) {
  return fail(fill(translate("Windows couldn't open {}."), {{"{}", target}}));
}

bool started(HINSTANCE result) { return reinterpret_cast<INT_PTR>(result) > 32; }

std::uint64_t unix_milliseconds_now() {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  const std::uint64_t ticks = (std::uint64_t{now.dwHighDateTime} << 32) | now.dwLowDateTime;
  constexpr std::uint64_t kUnixEpoch = 116444736000000000;  // 1970-01-01 in file time
  return ticks < kUnixEpoch ? 0 : (ticks - kUnixEpoch) / 10000;
}

// The command of the https association, or none.
std::optional<std::string> https_command() {
  wchar_t buffer[2048] = {};
  DWORD count = 2048;
  if (FAILED(AssocQueryStringW(ASSOCF_NONE, ASSOCSTR_COMMAND, L"https", L"open", buffer, &count))) {
    return std::nullopt;
  }
  const std::wstring_view units(buffer, std::min<DWORD>(count, 2048));
  return narrow(units.substr(0, units.find(L'\0')));
}

bool start_browser(std::string_view command, std::string_view address) {
  const ProgramAndArguments split = split_command(command);
  const std::string arguments = browser_arguments(split.rest, address);
  AllowSetForegroundWindow(ASFW_ANY);
  return started(ShellExecuteW(nullptr, L"open", wide(split.program).c_str(),
                               wide(arguments).c_str(), nullptr, SW_SHOWNORMAL));
}

}  // namespace

Result<void> shell_open(std::string_view target) {
  AllowSetForegroundWindow(ASFW_ANY);
  if (!started(
          ShellExecuteW(nullptr, L"open", wide(target).c_str(), nullptr, nullptr, SW_SHOWNORMAL))) {
    return could_not_open(target);
  }
  return {};
}

Result<void> open_web_address(std::string_view address) {
  if (!is_plain_web_address(address)) return could_not_open(address);
  const auto command = https_command();
  if (!command || !start_browser(*command, address)) return could_not_open(address);
  return {};
}

Result<void> open_in_default_browser(std::string_view html) {
  const std::filesystem::path folder = temp_folder();
  if (auto made = create_folders(folder); !made) return made;
  clean_temp_folder(60);
  const std::filesystem::path page =
      folder / ("query-" + std::to_string(unix_milliseconds_now()) + ".html");
  if (auto written = write_file(page, file_bytes(html)); !written) return written;
  const std::string page_text = narrow(page.native());
  const auto command = https_command();
  if (command && start_browser(*command, file_address(page_text))) return {};
  return shell_open(page_text);
}

Result<void> open_folder_and_select(const std::filesystem::path& path) {
  struct ItemFree {
    void operator()(ITEMIDLIST* item) const { ILFree(item); }
  };
  const std::unique_ptr<ITEMIDLIST, ItemFree> item(ILCreateFromPathW(path.c_str()));
  if (!item) return could_not_open(narrow(path.native()));
  AllowSetForegroundWindow(ASFW_ANY);
  if (FAILED(folder_opener(item.get()))) return could_not_open(narrow(path.native()));
  return {};
}

Result<void> open_in_notepad(const std::filesystem::path& path) {
  const std::string text = narrow(path.native());
  if (shell_open(text)) return {};
  const std::wstring quoted = L"\"" + wide(text) + L"\"";
  if (!started(ShellExecuteW(nullptr, L"open", L"notepad.exe", quoted.c_str(), nullptr,
                             SW_SHOWNORMAL))) {
    return could_not_open(text);
  }
  return {};
}

FolderOpener set_folder_opener(FolderOpener opener) { return std::exchange(folder_opener, opener); }

}  // namespace tessivo::win
