#include "win/overlay/overlay_results.h"

#include <mutex>
#include <unordered_map>

#include "win/overlay/overlay.h"

namespace tessivo::win {
namespace {

// The boxes posted and not yet taken, with the message each was posted with. Never destroyed:
// worker threads may still post while the process ends.
struct PostedBoxes {
  std::mutex mutex;
  std::unordered_map<std::uintptr_t, UINT> boxes;
};

PostedBoxes& posted() {
  static PostedBoxes* boxes = new PostedBoxes;
  return *boxes;
}

template <typename T>
bool post(HWND overlay, UINT message, WPARAM wparam, std::unique_ptr<T> box) {
  if (!box) return false;
  const auto address = reinterpret_cast<std::uintptr_t>(box.get());
  PostedBoxes& p = posted();
  {
    std::lock_guard lock(p.mutex);
    p.boxes[address] = message;
  }
  if (PostMessageW(overlay, message, wparam, LPARAM(address))) {
    (void)box.release();  // the overlay owns it now
    return true;
  }
  std::lock_guard lock(p.mutex);
  p.boxes.erase(address);
  return false;  // freed here
}

template <typename T>
std::unique_ptr<T> adopt(LPARAM lparam) {
  return std::unique_ptr<T>(reinterpret_cast<T*>(lparam));
}

}  // namespace

bool post_query_result(HWND overlay, uint64_t request, std::unique_ptr<QueryResult> result) {
  return post(overlay, kQueryReady, WPARAM(request), std::move(result));
}

bool post_voice_event(HWND overlay, std::unique_ptr<VoiceEvent> event) {
  return post(overlay, kVoiceUpdate, 0, std::move(event));
}

bool post_text_result(HWND overlay, uint64_t run, std::unique_ptr<TextReadResult> result) {
  return post(overlay, kTextRead, WPARAM(run), std::move(result));
}

bool post_mask_result(HWND overlay, uint64_t run, std::unique_ptr<MaskResult> result) {
  return post(overlay, kMasksFound, WPARAM(run), std::move(result));
}

std::optional<OverlayResult> take_posted_result(UINT message, WPARAM wparam, LPARAM lparam) {
  {
    PostedBoxes& p = posted();
    std::lock_guard lock(p.mutex);
    const auto found = p.boxes.find(std::uintptr_t(lparam));
    if (found == p.boxes.end() || found->second != message) return std::nullopt;
    p.boxes.erase(found);
  }
  switch (message) {
    case kQueryReady:
      return OverlayResult{OverlayResult::Query{uint64_t(wparam), adopt<QueryResult>(lparam)}};
    case kVoiceUpdate:
      return OverlayResult{OverlayResult::Voice{adopt<VoiceEvent>(lparam)}};
    case kTextRead:
      return OverlayResult{OverlayResult::Text{uint64_t(wparam), adopt<TextReadResult>(lparam)}};
    case kMasksFound:
      return OverlayResult{OverlayResult::Mask{uint64_t(wparam), adopt<MaskResult>(lparam)}};
    default:
      return std::nullopt;
  }
}

}  // namespace tessivo::win
