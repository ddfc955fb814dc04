#pragma once
// A kept range of a video as an animated GIF: 15 frames a second taken between `from` and
// `to`, scaled to at most 1000 pixels wide, each shown until the next one's recorded time.

#include <cstdint>

#include "base/error.h"
#include "gif/byte_output.h"
#include "gif/gif_writer.h"
#include "recorded/export_types.h"
#include "video/video_reader.h"

namespace tessivo {

// Where the frames come from: the next one, kept until the following call, or nullptr at the
// end of the video.
class GifFrameSource {
 public:
  virtual ~GifFrameSource() = default;
  virtual Result<const VideoFrame*> next_frame() = 0;
};

// Takes one frame every 666666 (100 ns) from `from` on, until a frame at or after `to` or the
// end. `out` receives the whole file, through an 8 KiB buffer. `control` is asked after every
// frame read, and told the progress after every frame taken. Frames of another size than
// source_width x source_height are scaled from their own size.
ExportOutcome encode_gif(GifFrameSource& frames, uint32_t source_width, uint32_t source_height,
                         ByteOutput& out, int64_t from, int64_t to, const ExportControl& control);

}  // namespace tessivo
