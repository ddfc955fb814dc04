#pragma once
// The short two-tone chime played when the microphone starts listening, as a WAVE file
// (16-bit PCM, mono, 44100 Hz) built in memory.

#include <cstdint>
#include <span>
#include <vector>

namespace tessivo {

std::vector<std::uint8_t> listening_chime();

// Built on the first call and kept for the life of the process (safe from any thread).
std::span<const std::uint8_t> listening_sound_wav();

}  // namespace tessivo
