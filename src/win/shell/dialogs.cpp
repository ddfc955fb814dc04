#include "win/shell/dialogs.h"

#include <commdlg.h>
#include <shobjidl.h>
#include <wrl/client.h>

#include <algorithm>
#include <string>

#include "shell/wide_text.h"
#include "text/text.h"
#include "win/base/text.h"
#include "win/shell/paths.h"

namespace tessivo::win {
namespace {

using Microsoft::WRL::ComPtr;

std::wstring text_units(std::wstring_view w) {
  const std::u16string clean = replace_unpaired_surrogates(units_of(w));
  return std::wstring(clean.begin(), clean.end());
}

// "PNG", NUL, "*.png", NUL, NUL.
std::wstring save_filter(std::string_view extension) {
  std::string upper(extension);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  std::wstring filter = wide(upper);
  filter.push_back(L'\0');
  filter += L"*." + wide(extension);
  filter.push_back(L'\0');
  filter.push_back(L'\0');
  return filter;
}

}  // namespace

std::optional<std::filesystem::path> pick_folder(HWND owner, std::string_view start) {
  ComPtr<IFileOpenDialog> dialog;
  if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                              IID_PPV_ARGS(&dialog)))) {
    return std::nullopt;
  }
  FILEOPENDIALOGOPTIONS options = 0;
  if (FAILED(dialog->GetOptions(&options)) ||
      FAILED(dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM))) {
    return std::nullopt;
  }
  dialog->SetTitle(wide(translate("Folder for saving")).c_str());
  ComPtr<IShellItem> folder;
  if (SUCCEEDED(SHCreateItemFromParsingName(wide(start).c_str(), nullptr, IID_PPV_ARGS(&folder)))) {
    dialog->SetFolder(folder.Get());
  }
  if (FAILED(dialog->Show(owner))) return std::nullopt;
  ComPtr<IShellItem> result;
  wchar_t* name = nullptr;
  if (FAILED(dialog->GetResult(&result)) ||
      FAILED(result->GetDisplayName(SIGDN_FILESYSPATH, &name)) || !name) {
    return std::nullopt;
  }
  const std::wstring path(name);
  CoTaskMemFree(name);
  if (!is_well_formed_utf16(units_of(path))) return std::nullopt;
  return std::filesystem::path(path);
}

std::optional<std::filesystem::path> save_file_dialog(HWND owner,
                                                      const std::filesystem::path& folder,
                                                      std::string_view name,
                                                      std::string_view extension) {
  constexpr std::size_t kUnits = 1024;
  std::wstring buffer(kUnits, L'\0');
  const std::wstring suggested = wide(name);
  std::copy_n(suggested.begin(), std::min(suggested.size(), kUnits - 1), buffer.begin());
  const std::wstring filter = save_filter(extension);
  const std::wstring initial = text_units(folder.native());
  const std::wstring default_extension = wide(extension);

  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = owner;
  dialog.lpstrFilter = filter.c_str();
  dialog.nFilterIndex = 0;
  dialog.lpstrFile = buffer.data();
  dialog.nMaxFile = kUnits;
  dialog.lpstrInitialDir = initial.c_str();
  dialog.Flags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_OVERWRITEPROMPT;
  dialog.lpstrDefExt = default_extension.c_str();
  if (!GetSaveFileNameW(&dialog)) return std::nullopt;
  const std::size_t end = std::min(buffer.find(L'\0'), kUnits);
  return std::filesystem::path(text_units(std::wstring_view(buffer.data(), end)));
}

}  // namespace tessivo::win
