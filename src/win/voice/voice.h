#pragma once
// The microphone thread of a recording: the default microphone through Core Audio into
// "voice.pcm" beside the video.

#include <audioclient.h>
#include <windows.h>
#include <wrl/client.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "record/clock.h"
#include "record/microphone.h"

namespace tessivo::win {

// The default capture endpoint (console role), shared mode, 16-bit mono at 48000 Hz with the
// audio engine's conversion, a 200 ms buffer.
class CoreAudioMicrophone final : public MicrophonePort {
 public:
  ~CoreAudioMicrophone() override { close(); }
  bool is_open() const override { return client_ != nullptr; }
  Result<void> open() override;
  void close() override;
  Result<void> read(std::vector<int16_t>& samples) override;

 private:
  Microsoft::WRL::ComPtr<IAudioClient> client_;
  Microsoft::WRL::ComPtr<IAudioCaptureClient> capture_;
};

// voice.pcm, written through a file handle.
class VoiceFile final : public VoiceFilePort {
 public:
  explicit VoiceFile(std::filesystem::path path) : path_(std::move(path)) {}
  Result<std::unique_ptr<ByteSink>> create() override;
  void remove() override;

 private:
  std::filesystem::path path_;
};

// The thread's body: a multithreaded apartment, then the capture until the stop; whether
// voice.pcm holds sound.
bool voice_thread(const std::filesystem::path& voice_path, std::shared_ptr<RecordingShared> shared);

}  // namespace tessivo::win
