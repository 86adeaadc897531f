// Linux answers both for sockets and terminals: SIOCOUTQ is TIOCOUTQ and
// SIOCINQ is FIONREAD. Other systems fall back to 0 for the output side.
#include <sys/ioctl.h>

#include "comm/linequeue.h"

#if defined(__linux__)
#include <linux/sockios.h>
#endif

namespace comm {

size_t OutputQueued(intptr_t handle) {
#if defined(SIOCOUTQ)
  int n = 0;
  if (::ioctl(static_cast<int>(handle), SIOCOUTQ, &n) == 0 && n > 0) return static_cast<size_t>(n);
#else
  (void)handle;
#endif
  return 0;
}

size_t InputQueued(intptr_t handle) {
  int n = 0;
  if (::ioctl(static_cast<int>(handle), FIONREAD, &n) == 0 && n > 0) return static_cast<size_t>(n);
  return 0;
}

}  // namespace comm
