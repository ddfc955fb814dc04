#include "video/remux.h"

#include <limits>

#include "video/sample_io.h"
#include "video/video_writer.h"

namespace tessivo {

Result<void> remux_with_voice(const std::filesystem::path& video,
                              const std::filesystem::path& voice,
                              const std::filesystem::path& output) {
  auto source = open_sample_source(video, SourceMode::Native);
  if (!source) return std::unexpected(source.error());
  auto native = (*source)->native_format();
  if (!native) return std::unexpected(native.error());

  auto opened = open_sample_sink(output);
  if (!opened) return std::unexpected(opened.error());
  SampleSink& sink = **opened;
  auto video_stream = sink.add_native_stream(**native);
  if (!video_stream) return std::unexpected(video_stream.error());
  auto audio_stream = add_audio_stream(sink);
  if (!audio_stream) return std::unexpected(audio_stream.error());
  auto sound = open_voice_input(voice, *audio_stream, 0, std::numeric_limits<int64_t>::max());
  if (!sound) return std::unexpected(sound.error());
  if (auto begun = sink.begin(); !begun) return begun;

  for (;;) {
    auto read = (*source)->read();
    if (!read) return std::unexpected(read.error());
    if (read->flags & kEndOfStream) {
      if (auto rest = write_audio_until(sink, *sound, kNoTimeLimit); !rest) return rest;
      return sink.finalize();
    }
    if (!read->sample) continue;
    auto time = read->sample->time();
    if (!time) return std::unexpected(time.error());
    // The sound up to 0.2 s ahead goes in before the video sample it accompanies.
    const int64_t limit = add_ticks(*time, kAudioLead);
    if (auto ahead = write_audio_until(sink, *sound, limit); !ahead) return ahead;
    if (auto written = sink.write_native(*video_stream, *read->sample); !written) return written;
  }
}

}  // namespace tessivo
