#pragma once
// How each frame reads the screen: through the graphics card's desktop duplication while it
// works, else through GDI. A lost desktop (the secure desktop, a mode change) repeats the last
// image and the duplication is made again at most once a second; any other failure of the
// duplication hands over to GDI from that very frame on, for good.

#include <cstdint>
#include <functional>
#include <string_view>

#include "base/error.h"
#include "record/clock.h"

namespace tessivo {

enum class Acquired : uint8_t {
  NewFrame,    // copied into the staging picture
  Timeout,     // nothing new
  AccessLost,  // the desktop went away
};

// The desktop duplication of one capture.
class DuplicationPort {
 public:
  virtual ~DuplicationPort() = default;
  virtual bool has_duplication() const = 0;
  virtual Result<void> make_duplication() = 0;
  // Lets the duplication go (after the desktop was lost); the rest stays.
  virtual void drop_duplication() = 0;
  // Waits up to `timeout_ms` for a desktop frame and copies the region into the staging picture.
  virtual Result<Acquired> acquire_next(uint32_t timeout_ms) = 0;
  // The staging picture into the frame.
  virtual Result<void> read_staging() = 0;
  // Every object of the duplication.
  virtual void release_all() = 0;
};

// Whether a new frame came: none without a duplication, on a time-out or when the desktop was
// lost (the duplication is dropped then).
Result<bool> acquire_frame(DuplicationPort& duplication, uint32_t timeout_ms);

inline constexpr Duration kDuplicationRetry = std::chrono::seconds(1);

class CaptureSource {
 public:
  // `duplication` null: GDI from the start.
  CaptureSource(DuplicationPort* duplication, std::function<Result<void>()> gdi_grab,
                std::function<void(std::string_view)> print_line, Instant last_attempt)
      : duplication_(duplication),
        gdi_grab_(std::move(gdi_grab)),
        print_line_(std::move(print_line)),
        last_attempt_(last_attempt) {}

  // One frame; an error ends the capture.
  Result<void> grab(Instant now);
  bool uses_duplication() const { return duplication_ != nullptr; }

 private:
  Result<void> duplicate(Instant now);

  DuplicationPort* duplication_;
  std::function<Result<void>()> gdi_grab_;
  std::function<void(std::string_view)> print_line_;
  Instant last_attempt_;
};

}  // namespace tessivo
