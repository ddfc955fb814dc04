#pragma once
// The strings that WebView2 getters hand out, which the caller frees with CoTaskMemFree.

#include <objbase.h>
#include <windows.h>

#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace tessivo::win {

// Calls `get` with an out-pointer and takes the string it hands out; nothing when the call
// fails or hands out none.
template <typename Get>
std::optional<std::wstring> read_co_string(Get&& get) {
  LPWSTR raw = nullptr;
  const HRESULT result = get(&raw);
  std::optional<std::wstring> text;
  try {
    if (SUCCEEDED(result) && raw) text.emplace(raw);
  } catch (...) {
    text.reset();
  }
  CoTaskMemFree(raw);
  return text;
}

// A copy of the text for a caller who frees it with CoTaskMemFree (what a getter the program
// implements hands out).
inline HRESULT copy_to_co_string(std::wstring_view text, LPWSTR* out) {
  if (!out) return E_POINTER;
  *out = static_cast<LPWSTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(wchar_t)));
  if (!*out) return E_OUTOFMEMORY;
  std::memcpy(*out, text.data(), text.size() * sizeof(wchar_t));
  (*out)[text.size()] = L'\0';
  return S_OK;
}

}  // namespace tessivo::win
