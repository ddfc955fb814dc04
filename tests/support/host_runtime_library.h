#pragma once
// Opens ONNX Runtime's Linux library for the host tests and tools, as the program opens its
// Windows library: the entry point, and a handle that closes the library with the last copy.

#include <dlfcn.h>

#include <filesystem>
#include <memory>
#include <string>

#include "privacy/privacy_model.h"

namespace tessivo::test {

inline Result<RuntimeLibrary> open_host_runtime_library(const std::filesystem::path& path) {
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* reason = dlerror();
    return fail(reason ? reason : "the library could not be opened");
  }
  std::shared_ptr<void> owner(handle, [](void* h) { dlclose(h); });
  void* entry = dlsym(handle, "OrtGetApiBase");
  if (!entry) return fail("the library has no OrtGetApiBase");
  return RuntimeLibrary{reinterpret_cast<ort::OrtGetApiBaseFunction>(entry), std::move(owner)};
}

}  // namespace tessivo::test
