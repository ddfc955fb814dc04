// The video files of the test programs: written as the stand-in's Matroska whatever their
// extension; read by the stand-in when they are Matroska, else by the platform (on the host,
// which has none, every other file fails as a system without Media Foundation does).
#include "video/sample_io.h"
#include "video_standin.h"

#ifdef _WIN32
#include "win/video/media_foundation_io.h"
#endif

namespace tessivo {

Result<std::unique_ptr<SampleSink>> open_sample_sink(const std::filesystem::path& path) {
  return open_matroska_sink(path);
}

Result<std::unique_ptr<SampleSource>> open_sample_source(const std::filesystem::path& path,
                                                         SourceMode mode) {
  if (is_matroska_file(path)) return open_matroska_source(path, mode);
#ifdef _WIN32
  return win::open_media_foundation_source(path, mode);
#else
  if (!std::filesystem::exists(path)) return open_matroska_source(path, mode);
  return std::unexpected(media_foundation_missing());
#endif
}

}  // namespace tessivo
