#pragma once
// Windows Runtime strings: an owned HSTRING and the UTF-8 text of one.

#include <winstring.h>

#include <string>
#include <string_view>
#include <utility>

#include "base/error.h"
#include "win/base/text.h"

namespace tessivo::win {

// Owns an HSTRING (null is the empty string) and deletes it with itself.
class HString {
 public:
  HString() = default;
  ~HString() { WindowsDeleteString(value_); }
  HString(HString&& other) noexcept : value_(std::exchange(other.value_, nullptr)) {}
  HString& operator=(HString&& other) noexcept {
    std::swap(value_, other.value_);
    return *this;
  }
  HString(const HString&) = delete;
  HString& operator=(const HString&) = delete;

  // A new string of the UTF-16 units; the HRESULT of WindowsCreateString on failure.
  static Result<HString> create(std::wstring_view units) {
    HString s;
    const HRESULT hr = WindowsCreateString(units.data(), UINT32(units.size()), &s.value_);
    if (FAILED(hr)) return std::unexpected(Error::platform(hr, ""));
    return s;
  }

  HSTRING get() const { return value_; }
  // For a call that hands back a new string: the old one is deleted first.
  HSTRING* put() {
    WindowsDeleteString(std::exchange(value_, nullptr));
    return &value_;
  }
  std::string text() const { return text_of(value_); }

  static std::string text_of(HSTRING value) {
    UINT32 length = 0;
    const wchar_t* units = WindowsGetStringRawBuffer(value, &length);
    return narrow(std::wstring_view(units ? units : L"", units ? length : 0));
  }

 private:
  HSTRING value_ = nullptr;
};

}  // namespace tessivo::win
