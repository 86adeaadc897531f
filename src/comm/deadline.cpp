/*
 * Judges deadlines against a time the caller passes in; no clock is read here.
 */
#include "comm/deadline.h"

#include <chrono>

namespace comm {

bool timedOut(sys::Time deadline, sys::Time now) {
  return deadline != sys::Time{} && !(now < deadline);
}

int64_t receiveTimeoutMs(sys::Time deadline, sys::Time now) {
  if (deadline == sys::Time{}) return kDoorSocketTimeoutMs;
  // Truncates toward zero: 2.9 ms left gives 2, 0.4 gives 0.
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
  return ms < 1 ? 1 : static_cast<int64_t>(ms);
}

}  // namespace comm
