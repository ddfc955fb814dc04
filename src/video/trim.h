#pragma once
// The kept range of a recording copied into a new video file: frames before `from` are read
// and skipped, frames from `to` on end the copy, and the kept frames keep their recorded
// spacing, shifted so that `from` becomes time 0.

#include <cstdint>

#include "recorded/export_types.h"
#include "video/video_reader.h"
#include "video/video_writer.h"

namespace tessivo {

// Reads to the end of the range and finishes the writer. A frame of another size than the
// writer's (the source changed its type) is scaled to the writer's size. Checks `control`
// after every frame read and reports the progress after every frame written.
ExportOutcome copy_video_range(VideoReader& reader, VideoWriter&& writer, int64_t from, int64_t to,
                               const ExportControl& control);

}  // namespace tessivo
