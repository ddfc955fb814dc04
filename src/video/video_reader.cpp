#include "video/video_reader.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace tessivo {
namespace {

// The first row's offset of a plane when it lies wholly inside the buffer.
bool inside(std::span<const uint8_t> buffer, uint64_t offset, uint64_t length) {
  return offset <= buffer.size() && length <= buffer.size() - offset;
}

void copy_rgb32(std::span<const uint8_t> buffer, const FrameGeometry& g, std::span<uint8_t> out) {
  const uint64_t step = static_cast<uint64_t>(std::llabs(int64_t{g.stride}));
  const uint64_t row_bytes = uint64_t{g.width} * 4;
  for (uint32_t r = 0; r < g.height; ++r) {
    uint64_t source_row = r;
    if (g.stride < 0) {
      if (r >= g.frame_height) continue;  // an aperture taller than the frame
      source_row = g.frame_height - 1 - r;
    }
    const uint64_t offset = step * source_row;
    if (!inside(buffer, offset, row_bytes)) continue;
    std::memcpy(out.data() + r * row_bytes, buffer.data() + offset, row_bytes);
  }
}

void convert_yuv(std::span<const uint8_t> buffer, const FrameGeometry& g, std::span<uint8_t> out) {
  const uint64_t step = static_cast<uint64_t>(std::llabs(int64_t{g.stride}));
  const uint64_t luma_plane = step * g.frame_height;
  const uint64_t chroma_rows = (uint64_t{g.frame_height} + 1) / 2;
  const uint64_t chroma_width = (uint64_t{g.width} + 1) / 2;
  const bool nv12 = g.subtype == MediaName::Nv12;
  const uint64_t chroma_step = nv12 ? step : step / 2;
  const uint64_t row_bytes = uint64_t{g.width} * 4;
  for (uint32_t r = 0; r < g.height; ++r) {
    const uint64_t c = r / 2;
    if (r >= g.frame_height) continue;
    const uint64_t y_at = step * r;
    if (!inside(buffer, y_at, g.width)) continue;
    const uint8_t* y = buffer.data() + y_at;
    const uint8_t* u = nullptr;
    const uint8_t* v = nullptr;
    if (nv12) {
      const uint64_t uv_at = luma_plane + chroma_step * c;
      if (!inside(buffer, uv_at, chroma_width * 2)) continue;
      u = buffer.data() + uv_at;
      v = u + 1;
    } else {
      const uint64_t u_at = luma_plane + chroma_step * c;
      const uint64_t v_at = luma_plane + chroma_step * chroma_rows + chroma_step * c;
      if (!inside(buffer, u_at, chroma_width) || !inside(buffer, v_at, chroma_width)) continue;
      u = buffer.data() + u_at;
      v = buffer.data() + v_at;
    }
    yuv_row_to_bgra(y, u, v, nv12 ? 2 : 1, g.width, g.yuv, out.data() + r * row_bytes);
  }
}

}  // namespace

Result<FrameGeometry> frame_geometry(const SourceFormat& format, const SampleSource& source) {
  FrameGeometry g;
  g.subtype = format.subtype;
  if (g.subtype != MediaName::Rgb32 && g.subtype != MediaName::Nv12 &&
      g.subtype != MediaName::I420) {
    return std::unexpected(source.failure(kInvalidMediaType));
  }
  const uint32_t bytes_per_pixel = g.subtype == MediaName::Rgb32 ? 4 : 1;
  g.frame_height = format.frame_height;
  g.stride = format.default_stride ? *format.default_stride
                                   : static_cast<int32_t>(static_cast<uint32_t>(
                                         uint64_t{bytes_per_pixel} * format.frame_width));
  if (format.aperture) {
    g.width = static_cast<uint32_t>(std::max(format.aperture->width, 0));
    g.height = static_cast<uint32_t>(std::max(format.aperture->height, 0));
  } else {
    g.width = format.frame_width;
    g.height = format.frame_height;
  }
  if (g.width == 0 || g.height == 0) return std::unexpected(source.failure(kInvalidMediaType));
  g.yuv = yuv_coefficients(format.yuv_matrix, format.nominal_range);
  return g;
}

void copy_visible_rows(std::span<const uint8_t> buffer, const FrameGeometry& geometry,
                       std::span<uint8_t> out) {
  if (geometry.subtype == MediaName::Rgb32) {
    copy_rgb32(buffer, geometry, out);
  } else {
    convert_yuv(buffer, geometry, out);
  }
}

Result<VideoReader> VideoReader::open(const std::filesystem::path& path) {
  auto source = open_sample_source(path, SourceMode::Decoded);
  if (!source) return std::unexpected(source.error());
  return open_on(std::move(*source));
}

Result<VideoReader> VideoReader::open_on(std::unique_ptr<SampleSource> source) {
  VideoReader reader(std::move(source));
  // RGB32 as the file was written; a source that cannot convert to it decodes to 4:2:0.
  auto chosen = reader.source_->set_output_format(reader_output_format(MediaName::Rgb32));
  for (MediaName fallback : {MediaName::Nv12, MediaName::I420}) {
    if (chosen) break;
    if (reader.source_->set_output_format(reader_output_format(fallback))) chosen = Result<void>();
  }
  if (!chosen) return std::unexpected(chosen.error());
  if (auto format = reader.read_format(); !format) return std::unexpected(format.error());
  return reader;
}

Result<void> VideoReader::read_format() {
  auto format = source_->current_format();
  if (!format) return std::unexpected(format.error());
  auto geometry = frame_geometry(*format, *source_);
  if (!geometry) return std::unexpected(geometry.error());
  geometry_ = *geometry;
  return {};
}

Result<std::optional<VideoFrame>> VideoReader::next_frame() {
  for (;;) {
    auto read = source_->read();
    if (!read) return std::unexpected(read.error());
    if (read->flags & kEndOfStream) return std::optional<VideoFrame>();
    if (read->flags & kMediaTypeChanged) {
      if (auto format = read_format(); !format) return std::unexpected(format.error());
    }
    if (!read->sample) continue;
    VideoFrame frame;
    frame.time = read->time;
    frame.width = geometry_.width;
    frame.height = geometry_.height;
    frame.pixels.assign(std::size_t{geometry_.width} * 4 * geometry_.height, 0);
    auto bytes = read->sample->bytes();
    if (!bytes) return std::unexpected(bytes.error());
    copy_visible_rows(*bytes, geometry_, frame.pixels);
    return std::optional<VideoFrame>(std::move(frame));
  }
}

}  // namespace tessivo
