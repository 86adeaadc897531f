// Deadline arithmetic shared by the stream implementations of every
// platform. Deadlines are points in time; the zero time means none.
#pragma once

#include <cstdint>

#include "sys/clock.h"

namespace comm {

// The socket receive and send time-out while the door owns the socket, and
// the receive time-out when no read deadline is set: 24 hours, long enough
// that the door's own deadlines always come first.
inline constexpr int64_t kDoorSocketTimeoutMs = 86'400'000;

// False for the zero time; otherwise whether now is not before deadline.
bool timedOut(sys::Time deadline, sys::Time now);
// The receive time-out that stands for a read deadline: 24 hours for none,
// else the whole milliseconds left, at least 1 (0 would mean "no time-out"
// to the socket layer, the opposite of a deadline that is about to pass).
int64_t receiveTimeoutMs(sys::Time deadline, sys::Time now);

}  // namespace comm
