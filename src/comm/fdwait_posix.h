// Waiting on a descriptor up to a deadline, for the POSIX streams. poll()
// replaces the sleep steps a Winsock door needs: a read returns the moment
// bytes arrive, and a deadline is met to the microsecond rather than to the
// next 10-20 ms step.
#pragma once

#include <poll.h>

#include <cerrno>
#include <chrono>

#include "sys/clock.h"
#include "sys/signals.h"
#include "sys/signals_posix.h"

namespace comm {

// Waits until fd reports one of events or the deadline (zero: none)
// passes. Returns poll's revents, 0 when the time ran out or a signal
// interrupted the wait (callers look at the clock again), -1 when poll
// itself failed (errno says why). A stop of the door ends the wait at
// once; callers ask sys::StopSignal() when it gives 0.
inline int pollUntil(int fd, short events, sys::Time deadline) {
  struct pollfd p[2] = {{fd, events, 0}, {sys::StopWakeFd(), POLLIN, 0}};
  struct timespec ts = {0, 0};
  struct timespec* tsp = nullptr;
  if (sys::StopSignal() != 0) return 0;
  if (deadline != sys::Time{}) {
    auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - sys::Now());
    // A deadline already past still looks, without waiting, at what has
    // come.
    if (left.count() < 0) left = std::chrono::nanoseconds::zero();
    ts.tv_sec = static_cast<time_t>(left.count() / 1'000'000'000);
    ts.tv_nsec = static_cast<long>(left.count() % 1'000'000'000);
    tsp = &ts;
  }
  int n = ::ppoll(p, p[1].fd >= 0 ? 2 : 1, tsp, nullptr);
  if (n < 0) return errno == EINTR ? 0 : -1;
  return n == 0 ? 0 : p[0].revents;
}

}  // namespace comm
