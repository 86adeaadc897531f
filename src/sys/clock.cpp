/*
 * Reads the system clock and sleeps, through free functions or one shared TimeSource.
 */
#include "sys/clock.h"

#include <thread>

namespace sys {

Time Now() { return Clock::now(); }

void Sleep(Duration d) {
  if (d > Duration::zero()) std::this_thread::sleep_for(d);
}

namespace {
class wallClock final : public TimeSource {
 public:
  Time Now() override { return Clock::now(); }
  // Qualified, as a bare Sleep would call this method again without end.
  void Sleep(Duration d) override { sys::Sleep(d); }
};
}  // namespace

TimeSource& WallClock() {
  static wallClock c;
  return c;
}

}  // namespace sys
