#pragma once
// The stream formats of the video files as plain values: each is the list of attributes a
// media type gets, in the order they are set. The platform turns a list into its own media
// type attribute by attribute; tests read the lists as they are.
//
// Times are counts of 100 ns (10,000,000 a second); pixels are 4 bytes, blue, green, red and
// an ignored fourth byte, rows top-down.

#include <cstdint>
#include <optional>
#include <vector>

namespace tessivo {

inline constexpr int64_t kTicksPerSecond = 10'000'000;
// One frame of a 30-a-second video (one thirtieth of a second, truncated).
inline constexpr int64_t kFrameDuration = 333'333;
// The sound is written at most this far ahead of the video (0.2 s).
inline constexpr int64_t kAudioLead = 2'000'000;
// A time limit that no recording reaches: 2^62 - 1.
inline constexpr int64_t kNoTimeLimit = (int64_t{1} << 62) - 1;

// Sums and differences of times that stay at the ends of the range instead of wrapping.
inline int64_t add_ticks(int64_t a, int64_t b) {
  int64_t sum = 0;
  if (__builtin_add_overflow(a, b, &sum)) return b > 0 ? INT64_MAX : INT64_MIN;
  return sum;
}
inline int64_t subtract_ticks(int64_t a, int64_t b) {
  int64_t difference = 0;
  if (__builtin_sub_overflow(a, b, &difference)) return b < 0 ? INT64_MAX : INT64_MIN;
  return difference;
}

// The values of the type attributes that are names rather than numbers (major types and
// subtypes). Other: a subtype the program has no name for.
enum class MediaName : uint8_t { Video, Audio, H264, Rgb32, Nv12, I420, Aac, Pcm, Other };

enum class FormatKey : uint8_t {
  MajorType,         // a MediaName
  Subtype,           // a MediaName
  AvgBitrate,        // bits a second
  InterlaceMode,     // 2: progressive
  FrameSize,         // width in the high 32 bits, height in the low
  FrameRate,         // numerator high, denominator low
  PixelAspectRatio,  // numerator high, denominator low
  DefaultStride,     // a signed 32-bit value in the low 32 bits
  AudioBitsPerSample,
  AudioSamplesPerSecond,
  AudioChannels,
  AudioAvgBytesPerSecond,
  AudioBlockAlignment,
  AllSamplesIndependent,
};

struct FormatEntry {
  FormatKey key;
  uint64_t value;
  friend bool operator==(const FormatEntry&, const FormatEntry&) = default;
};

struct StreamFormat {
  std::vector<FormatEntry> entries;

  void set(FormatKey key, uint64_t value) { entries.push_back({key, value}); }
  // The first entry's value for the key.
  std::optional<uint64_t> find(FormatKey key) const;
  friend bool operator==(const StreamFormat&, const StreamFormat&) = default;
};

inline constexpr uint64_t pack_pair(uint32_t high, uint32_t low) {
  return uint64_t{high} << 32 | low;
}
inline constexpr uint32_t pair_high(uint64_t pair) { return static_cast<uint32_t>(pair >> 32); }
inline constexpr uint32_t pair_low(uint64_t pair) { return static_cast<uint32_t>(pair); }

// height x width x 30 x 0.2 in single precision, multiplied left to right, clamped to
// 1,000,000 .. 40,000,000 and truncated.
uint32_t h264_bit_rate(uint32_t width, uint32_t height);

// The building blocks: a video type of a subtype, its frame attributes (progressive, the size,
// 30/1, square pixels), and a 16-bit mono 48000 Hz audio type.
StreamFormat video_media_type(MediaName subtype);
void set_video_format(StreamFormat& format, uint32_t width, uint32_t height);
StreamFormat audio_media_type(MediaName subtype, uint32_t bytes_per_second);

// The four types of a writer and the reader's wish.
StreamFormat h264_output_format(uint32_t width, uint32_t height);
StreamFormat rgb32_input_format(uint32_t width, uint32_t height);  // stride width x 4
StreamFormat aac_output_format();                                  // 12000 bytes a second
StreamFormat pcm_input_format();                                   // 96000 bytes a second
// Only the major type and the subtype: the reader chooses the size and the stride.
StreamFormat reader_output_format(MediaName subtype);

}  // namespace tessivo
