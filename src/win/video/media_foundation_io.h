#pragma once
// The sample sink and source on Media Foundation: IMFSinkWriter and IMFSourceReader on a path,
// the first video stream only. Every failing call becomes a platform error of its code with the
// system's message; a call that succeeds and hands back nothing, the empty platform error.

#include <mfidl.h>
#include <windows.h>
#include <wrl/client.h>

#include <filesystem>
#include <memory>

#include "base/error.h"
#include "video/media_formats.h"
#include "video/sample_io.h"
#include "win/video/media_foundation.h"

namespace tessivo::win {

// A new media type with the format's attributes set in their order.
Result<Microsoft::WRL::ComPtr<IMFMediaType>> make_media_type(const MediaFoundation& mf,
                                                             const StreamFormat& format);

// MFCreateSinkWriterFromURL(path): the container follows from the extension.
Result<std::unique_ptr<SampleSink>> open_media_foundation_sink(const std::filesystem::path& path);
// MFCreateSourceReaderFromURL(path) with only the first video stream selected; for decoded
// frames with the reader's own conversion enabled (advanced video processing).
Result<std::unique_ptr<SampleSource>> open_media_foundation_source(
    const std::filesystem::path& path, SourceMode mode);

}  // namespace tessivo::win
