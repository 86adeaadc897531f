// Winsock tells what has arrived but not what is still to leave: frames are
// never held back on Windows.
#include <winsock2.h>

#include "comm/linequeue.h"

namespace comm {

size_t OutputQueued(intptr_t) { return 0; }

size_t InputQueued(intptr_t handle) {
  u_long n = 0;
  if (::ioctlsocket(static_cast<SOCKET>(handle), FIONREAD, &n) == 0) return n;
  return 0;
}

}  // namespace comm
