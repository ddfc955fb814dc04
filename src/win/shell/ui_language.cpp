#include "win/shell/ui_language.h"

#include <roapi.h>
#include <wrl/client.h>

#include "win/base/error.h"
#include "win/base/hstring.h"
#include "win/shell/globalization_abi.h"

namespace tessivo::win {

Result<std::vector<std::string>> user_languages() {
  using Microsoft::WRL::ComPtr;
  auto class_name = HString::create(abi::kGlobalizationPreferencesClass);
  if (!class_name) return std::unexpected(class_name.error());
  ComPtr<abi::IGlobalizationPreferencesStatics> statics;
  HRESULT hr = RoGetActivationFactory(class_name->get(), abi::kIidGlobalizationPreferencesStatics,
                                      reinterpret_cast<void**>(statics.GetAddressOf()));
  if (FAILED(hr)) return std::unexpected(hresult_error(hr));
  ComPtr<abi::IStringVectorView> languages;
  hr = statics->get_Languages(languages.GetAddressOf());
  if (FAILED(hr)) return std::unexpected(hresult_error(hr));
  if (!languages) return std::unexpected(Error::platform(0, ""));
  UINT32 count = 0;
  hr = languages->get_Size(&count);
  if (FAILED(hr)) return std::unexpected(hresult_error(hr));
  std::vector<std::string> tags;
  for (UINT32 i = 0; i < count; ++i) {
    HString tag;
    hr = languages->GetAt(i, tag.put());
    if (FAILED(hr)) return std::unexpected(hresult_error(hr));
    tags.push_back(tag.text());
  }
  return tags;
}

std::optional<std::string> first_user_language() {
  const auto tags = user_languages();
  if (!tags || tags->empty()) return std::nullopt;
  return tags->front();
}

Language guess_ui_language() {
  const auto tag = first_user_language();
  return tag ? language_from_tag(*tag) : Language{0};
}

}  // namespace tessivo::win
