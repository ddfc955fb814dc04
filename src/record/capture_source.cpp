#include "record/capture_source.h"

#include <string>

namespace tessivo {

Result<bool> acquire_frame(DuplicationPort& duplication, uint32_t timeout_ms) {
  if (!duplication.has_duplication()) return false;
  auto acquired = duplication.acquire_next(timeout_ms);
  if (!acquired) return std::unexpected(acquired.error());
  switch (*acquired) {
    case Acquired::NewFrame:
      return true;
    case Acquired::AccessLost:
      duplication.drop_duplication();
      return false;
    case Acquired::Timeout:
      break;
  }
  return false;
}

Result<void> CaptureSource::duplicate(Instant now) {
  DuplicationPort& d = *duplication_;
  if (!d.has_duplication() && now - last_attempt_ >= kDuplicationRetry) {
    last_attempt_ = now;
    (void)d.make_duplication();  // still lost: the last image again
  }
  if (auto acquired = acquire_frame(d, 0); !acquired) return std::unexpected(acquired.error());
  return d.read_staging();
}

Result<void> CaptureSource::grab(Instant now) {
  if (duplication_) {
    auto read = duplicate(now);
    if (read) return read;
    duplication_->release_all();
    duplication_ = nullptr;
    print_line_("The graphics card stopped handing the screen over: " + read.error().text());
  }
  return gdi_grab_();
}

}  // namespace tessivo
