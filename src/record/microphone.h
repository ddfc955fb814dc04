#pragma once
// The microphone's rounds during a recording: open the device while the microphone is wanted,
// read what it heard, publish the loudness, and write the sound into voice.pcm at the recorded
// time it was heard (dropped during the countdown and pauses). Problems switch the microphone
// off and are handed to the UI; the recording goes on without sound.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "base/error.h"
#include "record/clock.h"
#include "record/voice_pcm.h"

namespace tessivo {

// The default microphone.
class MicrophonePort {
 public:
  virtual ~MicrophonePort() = default;
  virtual bool is_open() const = 0;
  virtual Result<void> open() = 0;
  virtual void close() = 0;
  // Appends every waiting sample; a silent packet gives zeros of its length.
  virtual Result<void> read(std::vector<int16_t>& samples) = 0;
};

// The voice.pcm file.
class VoiceFilePort {
 public:
  virtual ~VoiceFilePort() = default;
  // Created, or emptied when it exists.
  virtual Result<std::unique_ptr<ByteSink>> create() = 0;
  virtual void remove() = 0;
};

// d x 48000 in 64-bit floats, truncated and saturating, minus `count`, saturating at 0: the
// position at which `count` samples heard up to the recorded time d begin.
uint64_t voice_target(Duration recorded, uint64_t count);

class MicrophoneCapture {
 public:
  MicrophoneCapture(RecordingShared& shared, MicrophonePort& microphone, VoiceFilePort& file,
                    std::function<Instant()> now)
      : shared_(shared), microphone_(microphone), file_(file), now_(std::move(now)) {}

  // One round; false once the stop was seen (then `result` holds).
  bool round();
  // Whether voice.pcm holds sound, flushed without error (else it was deleted).
  bool result() const { return result_; }

 private:
  void finish();
  void write(Duration recorded);

  RecordingShared& shared_;
  MicrophonePort& microphone_;
  VoiceFilePort& file_;
  std::function<Instant()> now_;
  std::optional<VoicePcmWriter> writer_;
  std::vector<int16_t> samples_;
  bool result_ = false;
};

// Rounds 10 ms apart until the stop; whether voice.pcm holds sound.
bool capture_microphone(RecordingShared& shared, MicrophonePort& microphone, VoiceFilePort& file,
                        const std::function<Instant()>& now,
                        const std::function<void(Duration)>& sleep);

}  // namespace tessivo
