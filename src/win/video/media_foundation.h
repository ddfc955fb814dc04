#pragma once
// Media Foundation, loaded once per process from the system folder and never linked: the
// table of its six entry points, or nothing on editions of Windows without it.

#include <mfidl.h>
#include <mfreadwrite.h>
#include <windows.h>

#include <cstddef>

#include "base/error.h"

namespace tessivo::win {

struct MediaFoundation {
  HRESULT(WINAPI* create_attributes)(IMFAttributes** attributes, UINT32 size);
  HRESULT(WINAPI* create_media_type)(IMFMediaType** type);
  HRESULT(WINAPI* create_memory_buffer)(DWORD max_length, IMFMediaBuffer** buffer);
  HRESULT(WINAPI* create_sample)(IMFSample** sample);
  HRESULT(WINAPI* create_sink_writer_from_url)
  (LPCWSTR url, IMFByteStream* stream, IMFAttributes* attributes, IMFSinkWriter** writer);
  HRESULT(WINAPI* create_source_reader_from_url)
  (LPCWSTR url, IMFAttributes* attributes, IMFSourceReader** reader);
};

// The first call loads mfplat.dll and mfreadwrite.dll (system folder only), starts Media
// Foundation and looks up the entry points; every later call, on any thread, returns that
// first outcome. Nothing is retried or unloaded.
const MediaFoundation* load_media_foundation();

// The table, or the error of a system without Media Foundation (media_foundation_missing).
Result<const MediaFoundation*> media_foundation();

namespace media_foundation_hooks {
// Libraries the first load asks for in place of mfplat.dll and mfreadwrite.dll, for tests of
// a system that lacks them; only before the first load.
void use_libraries(const wchar_t* platform, const wchar_t* read_write);
// How many libraries the loader has asked the system for.
std::size_t library_requests();
}  // namespace media_foundation_hooks

}  // namespace tessivo::win
