#include "notice/chime.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tessivo {
namespace {

constexpr std::uint32_t kRate = 44100;
constexpr std::uint32_t kGapSamples = 661;

std::uint32_t tone_length(std::uint32_t milliseconds) { return milliseconds * kRate / 1000; }

// A sine with a half-sine envelope that starts and ends at zero; peak one fifth of full scale.
void append_tone(std::vector<std::int16_t>& samples, float frequency, std::uint32_t length) {
  const float step = frequency * (2.0f * std::numbers::pi_v<float>);
  for (std::uint32_t n = 0; n < length; ++n) {
    const float t = static_cast<float>(n);
    const float value = std::sin(t * step / static_cast<float>(kRate)) *
                        std::sin(t * std::numbers::pi_v<float> / static_cast<float>(length)) *
                        0.2f * 32767.0f;
    samples.push_back(static_cast<std::int16_t>(std::clamp(value, -32768.0f, 32767.0f)));
  }
}

void put_u16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  put_u16(out, static_cast<std::uint16_t>(v));
  put_u16(out, static_cast<std::uint16_t>(v >> 16));
}

void put_tag(std::vector<std::uint8_t>& out, const char (&tag)[5]) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(tag[i]));
}

}  // namespace

std::vector<std::uint8_t> listening_chime() {
  std::vector<std::int16_t> samples;
  append_tone(samples, 784.0f, tone_length(70));
  samples.insert(samples.end(), kGapSamples, 0);
  append_tone(samples, 1175.0f, tone_length(90));

  const auto data_bytes = static_cast<std::uint32_t>(samples.size() * 2);
  std::vector<std::uint8_t> wav;
  wav.reserve(44 + data_bytes);
  put_tag(wav, "RIFF");
  put_u32(wav, data_bytes + 36);
  put_tag(wav, "WAVE");
  put_tag(wav, "fmt ");
  put_u32(wav, 16);
  put_u16(wav, 1);  // PCM
  put_u16(wav, 1);  // channels
  put_u32(wav, kRate);
  put_u32(wav, kRate * 2);  // bytes a second
  put_u16(wav, 2);          // block size
  put_u16(wav, 16);         // bits a sample
  put_tag(wav, "data");
  put_u32(wav, data_bytes);
  for (const std::int16_t s : samples) put_u16(wav, static_cast<std::uint16_t>(s));
  return wav;
}

std::span<const std::uint8_t> listening_sound_wav() {
  static const std::vector<std::uint8_t> wav = listening_chime();
  return wav;
}

}  // namespace tessivo
