#pragma once
// Reference counting and QueryInterface for the COM objects the program implements itself:
// each derives from ComObject<Top> (Top its most derived interface, with a single chain of
// bases) and answers QueryInterface through `query` with the IIDs it stands for.

#include <unknwn.h>

#include <atomic>
#include <initializer_list>

namespace tessivo::win {

template <typename Top>
class ComObject : public Top {
 public:
  ComObject(const ComObject&) = delete;
  ComObject& operator=(const ComObject&) = delete;

  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

 protected:
  ComObject() = default;
  virtual ~ComObject() = default;

  // The object as `Top` for IUnknown and each of `answers`, else E_NOINTERFACE.
  HRESULT query(REFIID riid, void** object, std::initializer_list<IID> answers) {
    if (!object) return E_POINTER;
    bool known = riid == __uuidof(IUnknown);
    for (const IID& answer : answers) known = known || riid == answer;
    if (!known) {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    *object = static_cast<Top*>(this);
    AddRef();
    return S_OK;
  }

 private:
  std::atomic<ULONG> references_{1};  // the creator's
};

}  // namespace tessivo::win
