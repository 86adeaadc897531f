// What the POSIX waits need of the stop signals: a descriptor that turns
// readable once a stop has been noted, so that a wait in poll() ends at
// once instead of at its deadline, however the signal and the wait fall.
#pragma once

namespace sys {

// -1 before CatchStopSignals.
int StopWakeFd();

}  // namespace sys
