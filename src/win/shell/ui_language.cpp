#include "win/shell/ui_language.h"

#include <roapi.h>
#include <wrl/client.h>

#include <cwchar>

#include "win/base/text.h"
#include "win/shell/globalization_abi.h"

namespace tessivo::win {
namespace {

using Microsoft::WRL::ComPtr;

struct OwnedString {
  HSTRING value = nullptr;
  ~OwnedString() { WindowsDeleteString(value); }
};

std::string text_of(HSTRING value) {
  UINT32 length = 0;
  const wchar_t* units = WindowsGetStringRawBuffer(value, &length);
  return narrow(std::wstring_view(units ? units : L"", units ? length : 0));
}

}  // namespace

std::optional<std::string> first_user_language() {
  OwnedString class_name;
  if (FAILED(
          WindowsCreateString(abi::kGlobalizationPreferencesClass,
                              static_cast<UINT32>(std::wcslen(abi::kGlobalizationPreferencesClass)),
                              &class_name.value))) {
    return std::nullopt;
  }
  ComPtr<abi::IGlobalizationPreferencesStatics> statics;
  if (FAILED(RoGetActivationFactory(class_name.value, abi::kIidGlobalizationPreferencesStatics,
                                    reinterpret_cast<void**>(statics.GetAddressOf())))) {
    return std::nullopt;
  }
  ComPtr<abi::IStringVectorView> languages;
  if (FAILED(statics->get_Languages(languages.GetAddressOf())) || !languages) return std::nullopt;
  UINT32 count = 0;
  if (FAILED(languages->get_Size(&count)) || count == 0) return std::nullopt;
  OwnedString first;
  if (FAILED(languages->GetAt(0, &first.value))) return std::nullopt;
  return text_of(first.value);
}

Language guess_ui_language() {
  const auto tag = first_user_language();
  return tag ? language_from_tag(*tag) : Language{0};
}

}  // namespace tessivo::win
