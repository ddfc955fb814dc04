#include "win/video/media_foundation.h"

#include <atomic>
#include <optional>

#include "video/sample_io.h"

namespace tessivo::win {
namespace {

const wchar_t* platform_library = L"mfplat.dll";
const wchar_t* read_write_library = L"mfreadwrite.dll";
std::atomic<std::size_t> requests{0};

constexpr ULONG kVersion = 0x20070;  // MF_VERSION: SDK version 2, API version 0x70
constexpr DWORD kStartupFull = 0;    // MFSTARTUP_FULL

HMODULE load_system_library(const wchar_t* name) {
  requests.fetch_add(1, std::memory_order_relaxed);
  return LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
}

template <typename Function>
bool find(HMODULE module, const char* name, Function& function) {
  const FARPROC address = GetProcAddress(module, name);
  // Through a plain function pointer type, the one conversion between function types that
  // says nothing of the signature.
  function = reinterpret_cast<Function>(reinterpret_cast<void (*)()>(address));
  return function != nullptr;
}

std::optional<MediaFoundation> load() {
  // Both are asked for; neither is ever freed, whatever follows.
  const HMODULE platform = load_system_library(platform_library);
  const HMODULE read_write = load_system_library(read_write_library);
  if (platform == nullptr || read_write == nullptr) return std::nullopt;
  HRESULT(WINAPI * startup)(ULONG, DWORD) = nullptr;
  if (!find(platform, "MFStartup", startup) || FAILED(startup(kVersion, kStartupFull))) {
    return std::nullopt;
  }
  MediaFoundation table{};
  if (!find(platform, "MFCreateAttributes", table.create_attributes) ||
      !find(platform, "MFCreateMediaType", table.create_media_type) ||
      !find(platform, "MFCreateMemoryBuffer", table.create_memory_buffer) ||
      !find(platform, "MFCreateSample", table.create_sample) ||
      !find(read_write, "MFCreateSinkWriterFromURL", table.create_sink_writer_from_url) ||
      !find(read_write, "MFCreateSourceReaderFromURL", table.create_source_reader_from_url)) {
    return std::nullopt;
  }
  return table;
}

}  // namespace

const MediaFoundation* load_media_foundation() {
  // A function-local static: threads that arrive during the first load wait for it.
  static const std::optional<MediaFoundation> table = load();
  return table ? &*table : nullptr;
}

Result<const MediaFoundation*> media_foundation() {
  const MediaFoundation* table = load_media_foundation();
  if (table == nullptr) return std::unexpected(media_foundation_missing());
  return table;
}

namespace media_foundation_hooks {

void use_libraries(const wchar_t* platform, const wchar_t* read_write) {
  platform_library = platform;
  read_write_library = read_write;
}

std::size_t library_requests() { return requests.load(std::memory_order_relaxed); }

}  // namespace media_foundation_hooks

}  // namespace tessivo::win
