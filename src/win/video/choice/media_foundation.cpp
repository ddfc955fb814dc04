// The video files of tessivo.exe and of the Media Foundation tests: Media Foundation for every
// file. Linked by each program itself, beside the libraries, which hold no choice of their own.
#include "video/sample_io.h"
#include "win/video/media_foundation_io.h"

namespace tessivo {

Result<std::unique_ptr<SampleSink>> open_sample_sink(const std::filesystem::path& path) {
  return win::open_media_foundation_sink(path);
}

Result<std::unique_ptr<SampleSource>> open_sample_source(const std::filesystem::path& path,
                                                         SourceMode mode) {
  return win::open_media_foundation_source(path, mode);
}

}  // namespace tessivo
