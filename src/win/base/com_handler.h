#pragma once
// The one COM callback object of the program: a reference-counted implementation of a handler
// interface (an IUnknown with a single Invoke, such as a WinRT completion handler or a WebView2
// event handler) whose Invoke calls a C++ callable. No exception leaves Invoke: one that the
// callable throws becomes E_FAIL. The object is agile, so that WinRT calls it on whichever
// thread completes an operation, and it may be called before the call that registered it
// returns.

#include <objidl.h>
#include <unknwn.h>
#include <wrl/client.h>

#include <new>
#include <type_traits>
#include <utility>

#include "win/base/com_object.h"

namespace tessivo::win {

// IAgileObject, {94EA2B94-E9CC-49E0-C0FF-EE64CA8F5B90}.
inline constexpr GUID kIidAgileObject = {
    0x94EA2B94, 0xE9CC, 0x49E0, {0xC0, 0xFF, 0xEE, 0x64, 0xCA, 0x8F, 0x5B, 0x90}};

template <typename Interface, typename Callback, typename Invoke = decltype(&Interface::Invoke)>
class ComHandler;

template <typename Interface, typename Callback, typename Base, typename... Args>
class ComHandler<Interface, Callback, HRESULT (STDMETHODCALLTYPE Base::*)(Args...)> final
    : public ComObject<Interface> {
 public:
  ComHandler(const IID& iid, Callback callback) : iid_(iid), callback_(std::move(callback)) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    return this->query(riid, object, {iid_, kIidAgileObject});
  }
  // Holds itself meanwhile: the callable may release the last other reference (a web view
  // closed from inside its own event handler).
  HRESULT STDMETHODCALLTYPE Invoke(Args... args) override {
    this->AddRef();
    HRESULT result = E_FAIL;
    try {
      result = callback_(args...);
    } catch (...) {
    }
    this->Release();
    return result;
  }

 private:
  ~ComHandler() override = default;

  IID iid_;
  Callback callback_;
};

// A new handler for `Interface` (answering to `iid`) that calls `callback` with Invoke's
// arguments and returns its HRESULT; null when it cannot be made.
template <typename Interface, typename Callback>
Microsoft::WRL::ComPtr<Interface> make_com_handler(const IID& iid, Callback&& callback) {
  using Handler = ComHandler<Interface, std::decay_t<Callback>>;
  Interface* made = nullptr;
  try {
    made = new (std::nothrow) Handler(iid, std::forward<Callback>(callback));
  } catch (...) {
    // Copying the callable threw: no handler.
  }
  Microsoft::WRL::ComPtr<Interface> handler;
  // Takes over the first reference: MinGW's ComPtr::Attach would add another.
  *handler.GetAddressOf() = made;
  return handler;
}

}  // namespace tessivo::win
