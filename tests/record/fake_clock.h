#pragma once
// A monotonic clock that moves only when the code under test sleeps or a fake says so, with
// things to do once it reaches given times (a press of Pause, the stop).

#include <functional>
#include <map>

#include "record/clock.h"

namespace tessivo::test {

using namespace std::chrono_literals;

inline Instant at(Duration d) { return Instant(d); }

class FakeClock {
 public:
  Instant now() const { return now_; }
  void advance(Duration d) {
    const Instant end = now_ + d;
    while (!events_.empty() && events_.begin()->first <= end) {
      auto event = events_.extract(events_.begin());
      now_ = std::max(now_, event.key());
      event.mapped()();
    }
    now_ = std::max(now_, end);
  }
  void when(Duration d, std::function<void()> what) { events_.emplace(at(d), std::move(what)); }

 private:
  Instant now_ = at(0s);
  std::multimap<Instant, std::function<void()>> events_;
};

}  // namespace tessivo::test
