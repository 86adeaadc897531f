// Time for the door: the wall clock, and sleeping. Tests that depend on
// "now" pass a time of their own instead of reading the clock.
#pragma once

#include <chrono>

namespace sys {

using Clock = std::chrono::system_clock;
using Time = Clock::time_point;
using Duration = std::chrono::nanoseconds;

Time Now();
void Sleep(Duration d);

}  // namespace sys
