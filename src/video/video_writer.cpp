#include "video/video_writer.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace tessivo {
namespace {

constexpr std::size_t kAudioChunkBytes = 9600;  // a tenth of a second

Error empty_platform_error() { return Error::platform(0, ""); }

// Reads until the chunk is full or the file gives no more; a read error ends the file.
std::size_t read_chunk(std::ifstream& file, std::vector<uint8_t>& chunk) {
  std::size_t got = 0;
  while (got < chunk.size() && file) {
    file.read(reinterpret_cast<char*>(chunk.data() + got),
              static_cast<std::streamsize>(chunk.size() - got));
    const std::streamsize n = file.gcount();
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  return got;
}

}  // namespace

int64_t voice_byte_offset(int64_t start) {
  const __int128 sample = static_cast<__int128>(start) * 48000 / kTicksPerSecond;
  const __int128 byte = sample * 2;
  if (byte > std::numeric_limits<int64_t>::max()) return std::numeric_limits<int64_t>::max();
  if (byte < std::numeric_limits<int64_t>::min()) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(byte);
}

int64_t voice_chunk_duration(std::size_t bytes) {
  return static_cast<int64_t>(bytes / 2) * kTicksPerSecond / 48000;
}

Result<VoiceInput> open_voice_input(const std::filesystem::path& path, uint32_t stream,
                                    int64_t start, int64_t end) {
  VoiceInput voice;
  voice.file.open(path, std::ios::binary);
  if (!voice.file) return std::unexpected(empty_platform_error());
  const int64_t offset = voice_byte_offset(start);
  if (offset < 0) return std::unexpected(empty_platform_error());
  voice.file.seekg(static_cast<std::streamoff>(offset), std::ios::beg);
  if (!voice.file) return std::unexpected(empty_platform_error());
  voice.start = start;
  voice.position = start;
  voice.end = end;
  voice.stream = stream;
  voice.chunk.resize(kAudioChunkBytes);
  return voice;
}

Result<uint32_t> add_audio_stream(SampleSink& sink) {
  auto stream = sink.add_stream(aac_output_format());
  if (!stream) return stream;
  if (auto input = sink.set_input_format(*stream, pcm_input_format()); !input) {
    return std::unexpected(input.error());
  }
  return stream;
}

Result<void> write_audio_until(SampleSink& sink, VoiceInput& voice, int64_t limit) {
  const int64_t target = std::min(voice.end, add_ticks(voice.start, limit));
  while (voice.position < target) {
    std::size_t got = read_chunk(voice.file, voice.chunk);
    if (got < 2) {
      voice.end = voice.position;
      break;
    }
    got &= ~std::size_t{1};
    const uint8_t* bytes = voice.chunk.data();
    const int64_t duration = voice_chunk_duration(got);
    auto written = sink.write_sample(
        voice.stream, got, [&](std::span<uint8_t> out) { std::memcpy(out.data(), bytes, got); },
        voice.position - voice.start, duration);
    if (!written) return written;
    voice.position += duration;
  }
  return {};
}

void pack_rows(std::span<const uint8_t> pixels, int64_t stride, uint32_t width, uint32_t height,
               std::span<uint8_t> out) {
  const std::size_t row_bytes = std::size_t{width} * 4;
  for (uint32_t i = 0; i < height; ++i) {
    uint8_t* to = out.data() + std::size_t{i} * row_bytes;
    const __int128 from = static_cast<__int128>(i) * stride;
    if (from >= 0 && from + row_bytes <= pixels.size()) {
      std::memcpy(to, pixels.data() + static_cast<std::size_t>(from), row_bytes);
    } else {
      std::memset(to, 0, row_bytes);
    }
  }
}

Result<VideoWriter> VideoWriter::open(const std::filesystem::path& path, uint32_t width,
                                      uint32_t height, std::optional<VoiceRange> voice) {
  auto sink = open_sample_sink(path);
  if (!sink) return std::unexpected(sink.error());
  return open_on(std::move(*sink), width, height, std::move(voice));
}

Result<VideoWriter> VideoWriter::open_on(std::unique_ptr<SampleSink> sink, uint32_t width,
                                         uint32_t height, std::optional<VoiceRange> voice) {
  VideoWriter writer(std::move(sink), width, height);
  SampleSink& out = *writer.sink_;
  auto video = out.add_stream(h264_output_format(width, height));
  if (!video) return std::unexpected(video.error());
  writer.video_stream_ = *video;
  if (auto input = out.set_input_format(*video, rgb32_input_format(width, height)); !input) {
    return std::unexpected(input.error());
  }
  if (voice) {
    auto audio = add_audio_stream(out);
    if (!audio) return std::unexpected(audio.error());
    auto opened = open_voice_input(voice->path, *audio, voice->start, voice->end);
    if (!opened) return std::unexpected(opened.error());
    writer.voice_ = std::move(*opened);
  }
  if (auto begun = out.begin(); !begun) return std::unexpected(begun.error());
  return writer;
}

Result<void> VideoWriter::write_frame(std::span<const uint8_t> pixels, int64_t stride, int64_t time,
                                      int64_t duration) {
  if (!sink_) return std::unexpected(empty_platform_error());
  const std::size_t size = std::size_t{width_} * height_ * 4;
  auto written = sink_->write_sample(
      video_stream_, size,
      [&](std::span<uint8_t> out) { pack_rows(pixels, stride, width_, height_, out); }, time,
      duration);
  if (!written) return written;
  if (voice_) return write_audio_until(*sink_, *voice_, add_ticks(time, kAudioLead));
  return {};
}

Result<void> VideoWriter::finish() {
  // Spent whatever happens: the sink and the voice file go when this returns.
  std::unique_ptr<SampleSink> sink = std::move(sink_);
  std::optional<VoiceInput> voice = std::move(voice_);
  voice_.reset();
  if (!sink) return std::unexpected(empty_platform_error());
  if (voice) {
    if (auto rest = write_audio_until(*sink, *voice, kNoTimeLimit); !rest) return rest;
  }
  return sink->finalize();
}

}  // namespace tessivo
