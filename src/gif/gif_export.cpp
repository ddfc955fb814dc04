#include "gif/gif_export.h"

#include <cstring>
#include <limits>
#include <optional>

#include "video/frame_scale.h"

namespace tessivo {
namespace {

constexpr int64_t kSamplingStep = 666'666;  // 15 frames a second
constexpr int64_t kHundredth = 100'000;

// The first instant after `time`, from `instant` on in whole steps.
int64_t next_instant(int64_t instant, int64_t time) {
  if (instant > time) return instant;
  const __int128 steps = (static_cast<__int128>(time) - instant) / kSamplingStep + 1;
  const __int128 next = instant + steps * kSamplingStep;
  return next > std::numeric_limits<int64_t>::max() ? std::numeric_limits<int64_t>::max()
                                                    : static_cast<int64_t>(next);
}

}  // namespace

ExportOutcome encode_gif(GifFrameSource& frames, uint32_t source_width, uint32_t source_height,
                         ByteOutput& out, int64_t from, int64_t to, const ExportControl& control) {
  const GifSize size = gif_size(source_width, source_height);
  const std::size_t picture_bytes = std::size_t{size.width} * size.height * 4;
  BufferedOutput buffered(out);
  GifWriter writer(buffered, size.width, size.height);
  if (auto head = writer.write_header(); !head) return head.error().text();

  int64_t instant = from;
  std::optional<int64_t> held_time;
  std::vector<uint8_t> held, taken(picture_bytes);
  std::optional<BoxScaler> scaler;
  for (;;) {
    auto frame = frames.next_frame();
    if (!frame) return frame.error().text();
    if (*frame == nullptr) break;
    if (control.cancelled()) return ExportResult::Cancelled{};
    const VideoFrame& f = **frame;
    if (f.time < instant) continue;
    if (f.time >= to) break;

    if (f.width == size.width && f.height == size.height && f.pixels.size() >= picture_bytes) {
      std::memcpy(taken.data(), f.pixels.data(), picture_bytes);
    } else {
      // Also a frame whose size changed in the middle of the video: scaled from its own size.
      if (!scaler || scaler->source_width() != f.width || scaler->source_height() != f.height) {
        scaler.emplace(f.width, f.height, size.width, size.height);
      }
      std::fill(taken.begin(), taken.end(), 0);
      scaler->scale(f.pixels, taken);
    }
    if (held_time) {
      const int64_t delay = f.time / kHundredth - *held_time / kHundredth;
      if (auto written = writer.write_frame(held, delay); !written) return written.error().text();
    }
    instant = next_instant(instant, f.time);
    control.progress(export_percent(f.time, from, to));
    held.swap(taken);
    taken.resize(picture_bytes);
    held_time = f.time;
  }
  if (held_time) {
    const int64_t delay = to / kHundredth - *held_time / kHundredth;
    if (auto written = writer.write_frame(held, delay); !written) return written.error().text();
  }
  if (auto finished = writer.finish(); !finished) return finished.error().text();
  return ExportSize{size.width, size.height};
}

}  // namespace tessivo
