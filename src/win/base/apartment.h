#pragma once
// The calling thread in COM's multithreaded apartment for as long as the value lives, as the
// worker threads that call the Windows Runtime need.

#include <objbase.h>

namespace tessivo::win {

class Apartment {
 public:
  Apartment() : entered_(CoInitializeEx(nullptr, COINIT_MULTITHREADED)) {}
  ~Apartment() {
    if (SUCCEEDED(entered_)) CoUninitialize();
  }
  Apartment(const Apartment&) = delete;
  Apartment& operator=(const Apartment&) = delete;
  // Failed: the thread is in another apartment already, or COM could not start.
  HRESULT entered() const { return entered_; }

 private:
  HRESULT entered_;
};

}  // namespace tessivo::win
