#include "video/trim.h"

#include "video/frame_scale.h"

namespace tessivo {
ExportOutcome copy_video_range(VideoReader& reader, VideoWriter&& writer, int64_t from, int64_t to,
                               const ExportControl& control) {
  VideoWriter out = std::move(writer);
  const uint32_t width = out.width(), height = out.height();
  std::vector<uint8_t> scaled;
  for (;;) {
    auto frame = reader.next_frame();
    if (!frame) return frame.error().text();
    if (!*frame) break;
    if (control.cancelled()) return ExportResult::Cancelled{};
    const VideoFrame& f = **frame;
    if (f.time < from) continue;
    if (f.time >= to) break;
    std::span<const uint8_t> pixels = f.pixels;
    if (f.width != width || f.height != height) {
      scaled = scale_frame(f.pixels, f.width, f.height, width, height);
      pixels = scaled;
    }
    auto written =
        out.write_frame(pixels, int64_t{width} * 4, subtract_ticks(f.time, from), kFrameDuration);
    if (!written) return written.error().text();
    control.progress(export_percent(f.time, from, to));
  }
  if (auto finished = out.finish(); !finished) return finished.error().text();
  return ExportSize{width, height};
}

}  // namespace tessivo
