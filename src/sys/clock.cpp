#include "sys/clock.h"

#include <thread>

namespace sys {

Time Now() { return Clock::now(); }

void Sleep(Duration d) {
  if (d > Duration::zero()) std::this_thread::sleep_for(d);
}

}  // namespace sys
