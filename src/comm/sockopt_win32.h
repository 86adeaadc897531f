// The socket settings the door works with on Windows, shared by the socket
// stream and the hand-over to a child. The setters ignore failure: the
// socket is the BBS's, and a setting it refuses is no reason to refuse the
// caller.
#pragma once

#include <winsock2.h>

#include <cstdint>

namespace comm {

inline void setBlocking(SOCKET h) {
  u_long zero = 0;
  (void)::ioctlsocket(h, FIONBIO, &zero);
}

// Milliseconds; 0 means no time-out at all. Values past the 32 bits the
// option holds are cut to its largest.
inline bool setRecvTimeout(SOCKET h, int64_t ms) {
  DWORD v = ms > 0xFFFFFFFFll ? 0xFFFFFFFFu : static_cast<DWORD>(ms);
  return ::setsockopt(h, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&v), sizeof v) == 0;
}

inline void setSocketTimeouts(SOCKET h, int64_t ms) {
  DWORD v = ms > 0xFFFFFFFFll ? 0xFFFFFFFFu : static_cast<DWORD>(ms);
  (void)::setsockopt(h, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&v), sizeof v);
  (void)::setsockopt(h, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&v), sizeof v);
}

}  // namespace comm
