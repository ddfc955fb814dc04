#pragma once
// What a selection records: the screen area and the video's frame size, even and at least 2,
// and at most 4096 x 2304 (a larger area is filmed scaled down, its aspect ratio kept).

#include <cstdint>

#include "base/rect.h"

namespace tessivo {

struct RecordingArea {
  IntRect region;  // screen coordinates
  uint32_t video_width = 0;
  uint32_t video_height = 0;
  bool scaled() const {
    return region.width() != int64_t{video_width} || region.height() != int64_t{video_height};
  }
  friend bool operator==(const RecordingArea&, const RecordingArea&) = default;
};

// A side below 32 grows to 32 from the top-left corner; an area that fits is cut to even sides;
// a larger one keeps its region and gets a scaled frame.
RecordingArea recording_area(const IntRect& selection);

// The width of the coloured ring around the filmed area: round(2 x scale), at least 1.
int32_t frame_ring_width(float scale);

}  // namespace tessivo
