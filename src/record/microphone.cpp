#include "record/microphone.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace tessivo {

uint64_t voice_target(Duration recorded, uint64_t count) {
  const double position = std::chrono::duration<double>(recorded).count() * kVoiceRate;
  uint64_t target = 0;
  if (position >= 18446744073709551615.0) {
    target = std::numeric_limits<uint64_t>::max();
  } else if (position > 0) {
    target = static_cast<uint64_t>(position);
  }
  return target > count ? target - count : 0;
}

void MicrophoneCapture::finish() {
  if (microphone_.is_open()) microphone_.close();
  result_ = false;
  if (writer_ && writer_->written() > 0) result_ = writer_->flush().has_value();
  writer_.reset();
  if (!result_) file_.remove();
}

void MicrophoneCapture::write(Duration recorded) {
  const uint64_t target = voice_target(recorded, samples_.size());
  Result<void> written;
  if (!writer_) {
    auto sink = file_.create();
    if (!sink) {
      written = std::unexpected(sink.error());
    } else {
      VoicePcmWriter fresh(std::move(*sink));
      written = fresh.write_at(target, samples_);
      if (written) writer_.emplace(std::move(fresh));
    }
  } else {
    written = writer_->write_at(target, samples_);
  }
  if (!written) {
    microphone_.close();
    shared_.report_microphone_problem(written.error().text());
  }
}

bool MicrophoneCapture::round() {
  if (shared_.stop) {
    finish();
    return false;
  }
  if (!shared_.microphone_on) {
    if (microphone_.is_open()) {
      microphone_.close();
      shared_.level = 0;
    }
    return true;
  }
  if (!microphone_.is_open()) {
    if (auto opened = microphone_.open(); !opened) {
      shared_.report_microphone_problem(opened.error().text());
      return true;
    }
  }
  samples_.clear();
  if (auto read = microphone_.read(samples_); !read) {
    microphone_.close();
    shared_.report_microphone_problem(read.error().text());
    return true;
  }
  if (samples_.empty()) return true;
  uint32_t peak = 0;
  for (const int16_t s : samples_) peak = std::max<uint32_t>(peak, uint32_t(std::abs(int32_t{s})));
  shared_.level = microphone_level(peak);
  const RecordingClock clock = shared_.clock();
  if (!clock.running()) return true;  // countdown or pause: dropped
  write(clock.elapsed(now_()));
  return true;
}

bool capture_microphone(RecordingShared& shared, MicrophonePort& microphone, VoiceFilePort& file,
                        const std::function<Instant()>& now,
                        const std::function<void(Duration)>& sleep) {
  MicrophoneCapture capture(shared, microphone, file, now);
  while (capture.round()) sleep(std::chrono::milliseconds(10));
  return capture.result();
}

}  // namespace tessivo
