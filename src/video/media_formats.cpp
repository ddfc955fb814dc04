#include "video/media_formats.h"

#include <algorithm>

namespace tessivo {

std::optional<uint64_t> StreamFormat::find(FormatKey key) const {
  for (const FormatEntry& entry : entries) {
    if (entry.key == key) return entry.value;
  }
  return std::nullopt;
}

uint32_t h264_bit_rate(uint32_t width, uint32_t height) {
  float rate = static_cast<float>(height) * static_cast<float>(width);
  rate = rate * 30.0f;
  rate = rate * 0.2f;
  rate = std::clamp(rate, 1'000'000.0f, 40'000'000.0f);
  return static_cast<uint32_t>(rate);
}

StreamFormat video_media_type(MediaName subtype) {
  StreamFormat format;
  format.set(FormatKey::MajorType, static_cast<uint64_t>(MediaName::Video));
  format.set(FormatKey::Subtype, static_cast<uint64_t>(subtype));
  return format;
}

void set_video_format(StreamFormat& format, uint32_t width, uint32_t height) {
  format.set(FormatKey::InterlaceMode, 2);
  format.set(FormatKey::FrameSize, pack_pair(width, height));
  format.set(FormatKey::FrameRate, pack_pair(30, 1));
  format.set(FormatKey::PixelAspectRatio, pack_pair(1, 1));
}

StreamFormat audio_media_type(MediaName subtype, uint32_t bytes_per_second) {
  StreamFormat format;
  format.set(FormatKey::MajorType, static_cast<uint64_t>(MediaName::Audio));
  format.set(FormatKey::Subtype, static_cast<uint64_t>(subtype));
  format.set(FormatKey::AudioBitsPerSample, 16);
  format.set(FormatKey::AudioSamplesPerSecond, 48000);
  format.set(FormatKey::AudioChannels, 1);
  format.set(FormatKey::AudioAvgBytesPerSecond, bytes_per_second);
  return format;
}

StreamFormat h264_output_format(uint32_t width, uint32_t height) {
  StreamFormat format = video_media_type(MediaName::H264);
  format.set(FormatKey::AvgBitrate, h264_bit_rate(width, height));
  set_video_format(format, width, height);
  return format;
}

StreamFormat rgb32_input_format(uint32_t width, uint32_t height) {
  StreamFormat format = video_media_type(MediaName::Rgb32);
  set_video_format(format, width, height);
  // Kept as the 32 bits of a signed stride, as the platform stores it.
  format.set(FormatKey::DefaultStride, static_cast<uint32_t>(uint64_t{width} * 4));
  return format;
}

StreamFormat aac_output_format() { return audio_media_type(MediaName::Aac, 12000); }

StreamFormat pcm_input_format() {
  StreamFormat format = audio_media_type(MediaName::Pcm, 96000);
  format.set(FormatKey::AudioBlockAlignment, 2);
  format.set(FormatKey::AllSamplesIndependent, 1);
  return format;
}

StreamFormat reader_output_format(MediaName subtype) { return video_media_type(subtype); }

}  // namespace tessivo
