#include "record/recording.h"

#include "text/text.h"

namespace tessivo {

bool event_ends_session(const RecordingEvent& event, const RecordingShared* current) {
  return current != nullptr && event.shared.get() == current;
}

std::vector<RecordingNotice> recording_event_notices(const RecordingEvent& event) {
  std::vector<RecordingNotice> notices;
  if (event.sound_problem) {
    notices.push_back(
        {std::string(translate("The microphone isn't available")), *event.sound_problem});
  }
  if (const auto* failed = std::get_if<CaptureFailed>(&event.result)) {
    notices.push_back({std::string(translate("The recording stopped")), failed->text});
  }
  return notices;
}

}  // namespace tessivo
