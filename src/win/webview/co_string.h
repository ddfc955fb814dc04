#pragma once
// The strings that WebView2 getters hand out, which the caller frees with CoTaskMemFree.

#include <objbase.h>
#include <windows.h>

#include <optional>
#include <string>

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

}  // namespace tessivo::win
