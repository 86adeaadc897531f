// Time for the door: the wall clock, and sleeping. Tests that depend on
// "now" pass a time of their own instead of reading the clock; the key loop
// and the viewer's waits go through a TimeSource, so a test can run them
// through minutes of a caller's time, or a viewer's graces, without waiting.
#pragma once

#include <chrono>

namespace sys {

using Clock = std::chrono::system_clock;
using Time = Clock::time_point;
using Duration = std::chrono::nanoseconds;

Time Now();
void Sleep(Duration d);

class TimeSource {
 public:
  virtual ~TimeSource() = default;
  virtual Time Now() = 0;
  virtual void Sleep(Duration d) = 0;
};

// The wall clock, as Now() reads it.
TimeSource& WallClock();

}  // namespace sys
